#pragma once
// The reference overlays drawn from their stores at the end of a drawing pass: the MAPLIST map
// borders (while the screen mode is "SHOW") and the GPS track (once one is loaded).
#include "editor/core/editor.h"

// The borders of the listed maps with a range above borderMinRange (lowered to half the view
// range first), named when the map's range is above a quarter of the view range.
void drawMapBorders(Editor& editor);
// Radius in screen pixels of a track position's circle at the view's range.
float trackCircleRadius(float range);
// A purple circle at every position of the loaded track; a pause after each one while the
// slow replay is on.
void drawTrack(Editor& editor);
