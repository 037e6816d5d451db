#pragma once
// The LABELS command line's operations on the label store: pick at the cursor, add, kill, move
// and re-range.
#include "editor/core/editor.h"

// currentLabel := the first label (in store order) within range / 1000 degrees of the cursor on
// both axes, or 0; the cursor jumps onto it.
void pickLabelAtCursor(Editor& editor);
void addLabel(Editor& editor);
void killLabel(Editor& editor);
// Arms the pending move; the main loop's next Enter places currentLabel at the cursor.
void moveLabel(Editor& editor);
void setLabelRange(Editor& editor);
