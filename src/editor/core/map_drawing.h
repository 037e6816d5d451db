#pragma once
// The drawing pass of the map page and the cursor/ring display: the cursor and the current
// point shown on it (they may end in a full redraw: autoCentre, the view commands).
#include "editor/core/editor.h"

// Full redraw of the map page (page 1), unless the display is frozen.
void redrawMap(Editor& editor);
// Draws the point list from drawing.drawStart to its end with the drawing state, then the
// status rows, the overlays, the purple box and the labels.
void drawMapFrom(Editor& editor);
// The labels, the map's range box and, while the edit is locked, the lock frame.
void drawLabels(Editor& editor);
void drawRangeBox(Editor& editor);
void drawLockFrame(Editor& editor, int colour);
// The view centre on the cursor (the cursor on the view centre), then a full redraw.
void centreOnCursor(Editor& editor);
void cursorToCentre(Editor& editor);

// The cursor sprite at the cursor and its rows; the point inspector first while its ring is red.
void showCursorReadout(Editor& editor);
// The ring around the current point and row 41; with autoCentre a point near the screen's edge
// is first brought to the centre.
void showPointInspector(Editor& editor);
