// Placeholder definitions; replaced by the real ones.
#include "editor/core/status_lines.h"
#include <type_traits>

void showCursorReadout(Editor&) {}
void showPointInspector(Editor&) {}
void stepCurrentPoint(Editor&) {}
void showStatusFlags(Editor&) {}
void showMapStatus(Editor&) {}
void goToCurrentPoint(Editor&) {}
void nextFeature(Editor&) {}
void previousFeature(Editor&) {}
int featureStart(Editor&) { return 0; }
void searchNearestPoint(Editor&) {}
