#pragma once
// The text rows of the map page: they write text (and the frames around it) only.
#include "editor/core/editor.h"
#include "editor/core/viewport.h"

// Rows 1-3 (range, cursor latitude and longitude) and 42 (the map pixel under the cursor, at
// the screen place `at`).
void writeCursorRows(Editor& editor, ScreenPoint at);
// Row 40: the current feature's index and name.
void writeFeatureRow(Editor& editor);
// Row 41: the current point's index and values.
void writePointRow(Editor& editor);
// Row 1 after the range: load time and the COMPRESSED, redraw and labels flags.
void showStatusFlags(Editor& editor);
// Row 43's help line and the counts at the right of rows 1-4.
void showMapStatus(Editor& editor);
