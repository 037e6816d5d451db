#include "editor/core/overlay_drawing.h"

// No overlay store is filled yet: there is nothing to draw.
void drawLoadedTrack(Editor&) {}
void drawShownBorders(Editor&) {}
