#pragma once
#include "editor/core/editor.h"

// The new-map pages and questions; fills the header and the one-slot document.
void setUpNewMap(Editor& editor);
// Header of a new map at the origin with the scale (also used for maps made from USGS data).
void fillNewHeader(Editor& editor, float originLat, float originLon, float pixelsPerDegree);
void askBoxPpd(Editor& editor);
void drawPurpleBox(Editor& editor);
