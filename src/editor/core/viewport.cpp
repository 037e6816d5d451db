// Placeholder definitions; replaced by the real ones.
#include "editor/core/viewport.h"
#include <type_traits>

ScreenPoint mapToScreen(const Editor&, float, float) { return {}; }
ScreenPoint lonLatToScreen(const Editor&, float, float) { return {}; }
MapPixel screenToMap(const Editor&, float, float) { return {}; }
LatLon mapPixelToDegrees(const Editor&, float, float) { return {}; }
void setViewForMap(Editor&) {}
void redrawMap(Editor&) {}
void drawMapFrom(Editor&) {}
void drawLabels(Editor&) {}
void drawRangeBox(Editor&) {}
void drawLockFrame(Editor&, int) {}
void centreOnCursor(Editor&) {}
void cursorToCentre(Editor&) {}
