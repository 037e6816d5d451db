#pragma once
// The two marks drawn over the map page: the cursor sprite (XOR-ed on and off) and the point
// inspector's ring around the current point.
#include "editor/core/editor.h"
#include "editor/core/viewport.h"

// Takes the sprite off where it was last drawn and puts it at `at`; only on the map page, so
// that the XOR that removes it later still finds it while another page is drawn on.
void moveCursorSprite(Editor& editor, ScreenPoint at);
// Draws the last ring again in black.
void eraseRing(Editor& editor);
// The ring around `at` in `colour`; a place without a usable scale gets no ring.
void drawRing(Editor& editor, ScreenPoint at, int colour);
