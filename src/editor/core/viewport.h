#pragma once
// Map pixels, degrees and screen pixels through the Viewport, and the drawing of the map page.
#include "editor/core/editor.h"

// The widest view; the redraw clamps the range to it.
constexpr float MaxViewRange = 8192;
// Degrees in a radian, rounded as the view's cosines take it (the output depends on it).
constexpr float DegreesPerRadian = 57.296f;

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

// Full redraw of the map page (page 1), unless the display is frozen.
void redrawMap(Editor& editor);
// Draws the point list from drawing.drawStart to its end with the drawing state, then the
// status rows, the purple box and the labels.
void drawMapFrom(Editor& editor);
// The labels, the map's range box and, while the edit is locked, the lock frame.
void drawLabels(Editor& editor);
void drawRangeBox(Editor& editor);
void drawLockFrame(Editor& editor, int colour);
void centreOnCursor(Editor& editor);
void cursorToCentre(Editor& editor);
