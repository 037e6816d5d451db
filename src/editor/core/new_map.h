#pragma once
// A new map from an origin and a scale, and the purple box: the largest VIKO map at a scale.
#include "editor/core/editor.h"
#include "editor/core/viewport.h"

// A new map's useful area is X 1-1512, Y 1-1000: its centre lies at half of each from the origin,
// and its range is those 500 pixels at 60 miles per degree.
constexpr float CentreBelowOrigin = 500;    // half of the frame's 1000 rows
constexpr float CentreRightOfOrigin = 756;  // half of the frame's 1512 columns
constexpr float NewMapRangeFactor = 30000;  // 500 pixels x 60 miles per degree

// The new-map pages and questions; fills the header and the one-slot document.
void setUpNewMap(Editor& editor);
// Fills the header of a new map whose origin and centre are already set, empties the document
// and puts the view on the map centre (the view range too when lastCommand is "NEW").
void fillNewHeader(Editor& editor, float pixelsPerDegree);
void askBoxPpd(Editor& editor);
// Half width and half height in screen pixels of the purple box at the current view.
ScreenPoint purpleBoxHalfSize(const Editor& editor);
void drawPurpleBox(Editor& editor);
