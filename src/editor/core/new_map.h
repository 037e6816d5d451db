#pragma once
// A new map from an origin and a scale, and the purple box: the largest VIKO map at a scale.
#include "editor/core/editor.h"
#include "editor/core/viewport.h"

// The new-map pages and questions; fills the header and the one-slot document.
void setUpNewMap(Editor& editor);
// Fills the header of a new map whose origin and centre are already set, empties the document
// and puts the view on the map centre (the view range too when lastCommand is "NEW").
void fillNewHeader(Editor& editor, float pixelsPerDegree);
void askBoxPpd(Editor& editor);
// Half width and half height in screen pixels of the purple box at the current view.
ScreenPoint purpleBoxHalfSize(const Editor& editor);
void drawPurpleBox(Editor& editor);
