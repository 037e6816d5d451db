#pragma once
// Map pixels, degrees and screen pixels through the Viewport, and the drawing of the map page.
#include "editor/core/editor.h"

struct ScreenPoint {
  float x = 0;
  float y = 0;
};

ScreenPoint mapToScreen(const Editor& editor, float x, float y);
ScreenPoint lonLatToScreen(const Editor& editor, float lon, float lat);
MapPixel screenToMap(const Editor& editor, float x, float y);
LatLon mapPixelToDegrees(const Editor& editor, float x, float y);
// The view a freshly loaded or created map gets: range from mapRange, centre and cursor on the
// map centre.
void setViewForMap(Editor& editor);

void redrawMap(Editor& editor);
void drawMapFrom(Editor& editor);
void drawLabels(Editor& editor);
void drawRangeBox(Editor& editor);
void drawLockFrame(Editor& editor, int colour);
void centreOnCursor(Editor& editor);
void cursorToCentre(Editor& editor);
