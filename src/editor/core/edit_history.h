#pragma once
// Undo and redo of the map: the loop records every command that changed the MapDocument as one
// step of the history (editor.history); Ctrl-Z puts the map back as it was before the newest step,
// Ctrl-Y puts it forward again.
#include <cstddef>
#include <string>
#include <vector>

#include "editor/core/editor.h"

// Forgets every step; the map as it is now is the start of the history (after a load).
void clearHistory(Editor& editor);
// Remembers the key of this turn and the current point, Feature and label before its command.
void beginCommand(Editor& editor);
// When the map differs from the one the history last recorded, adds the difference as the newest
// step (any steps that could be redone are dropped; the oldest go when the ring is full) and
// returns it, to be named; null when nothing changed.
HistoryStep* recordMapChange(Editor& editor);

// The map, the current point, Feature and label as before the newest undoable step (stepBack) or
// after the oldest redoable one (stepForward); false when there is none. Nothing is drawn.
bool stepBack(Editor& editor);
bool stepForward(Editor& editor);

// Ctrl-Z and Ctrl-Y: the step back or forward, counted as a change, redrawn, and said on row 41.
void undoLastChange(Editor& editor);
void redoLastChange(Editor& editor);

// Puts `middle` between the first `head` and the last `tail` entries of one of the map's lists
// (its slots, Feature names or labels) and leaves the entries it replaced in `middle`; entries
// left beyond a list that shrank are emptied. The history's steps and the recovery journal's
// changes go into the map through these.
void swapSlotStretch(MapDocument& document, int head, int tail, std::vector<MapPixel>& middle);
void swapNameStretch(MapDocument& document, int head, int tail, std::vector<std::string>& middle);
void swapLabelStretch(MapDocument& document, int head, int tail, std::vector<LabelEntry>& middle);

// Bytes the history takes: its ring and the steps' contents, and the copy of the map it compares
// against.
std::size_t historyBytes(const EditHistory& history);
