#pragma once
// The current point's commands on the map page: stepping it, going to it, Feature to Feature and
// the nearest-point search, each shown with its rows, the cursor and the point inspector. The
// choosing itself is current_point's; the marks are drawn by map_drawing's cursor/ring display.
#include "editor/core/editor.h"

// The current point kept on a point of the list, then row 40 and the point inspector.
void stepCurrentPoint(Editor& editor);
// The cursor on the current point, with its readout.
void goToCurrentPoint(Editor& editor);
void nextFeature(Editor& editor);
void previousFeature(Editor& editor);
// The nearest point to the cursor from the search start: found, it becomes current and its
// feature is drawn again white and dotted; otherwise "None found!".
void searchNearestPoint(Editor& editor);
