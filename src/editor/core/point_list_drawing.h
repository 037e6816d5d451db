#pragma once
#include "editor/core/editor.h"

// Draws the point list from drawing.drawStart to its end with the drawing state (penUp,
// drawColour, lineStyle), and takes currentColour from the slot of the current point.
void drawPointList(Editor& editor);
