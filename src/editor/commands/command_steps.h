#pragma once
// The main loop's part in the undo history: each command it dispatches that changes the map
// becomes one step, named after the command.
#include <string>

#include "editor/core/editor.h"

// At the start of a loop turn: a change left by a command abandoned on an error, or by a point
// from the tablet or the serial mouse, becomes its own step; then the current point, Feature
// and label are noted for a device's point.
void startTurnStep(Editor& editor);
// Before the command of a key: a device's point of this turn becomes its own step; then the key
// and the current point, Feature and label are noted.
void startCommandStep(Editor& editor);
// After a command: what it changed becomes a step named after it.
void endCommandStep(Editor& editor);
// The text an undo or redo tells for the step just recorded ("Kill Feature 12").
std::string stepName(const Editor& editor, const HistoryStep& step);
