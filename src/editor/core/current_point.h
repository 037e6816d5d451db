#pragma once
// Choosing the current point: stepping along the point list, feature to feature, and the
// nearest-point search. These change the editor state only (with the beep at a list's end);
// point_navigation's commands show the result on the page.
#include "editor/core/editor.h"

// The X or Y of a slot; slots outside the store read as 0, like the unused slot 0.
inline int slotX(const Editor& editor, int slot) {
  return slot >= 0 && slot <= MaxPointSlots ? editor.document.x[slot] : 0;
}
inline int slotY(const Editor& editor, int slot) {
  return slot >= 0 && slot <= MaxPointSlots ? editor.document.y[slot] : 0;
}

// Keeps currentPoint on a point of the list: back into 2 .. pointCount - 1 with a beep, then over
// marker slots in the direction of travel (state.turn.key "-" and "P" go back).
void keepCurrentPointOnPoint(Editor& editor);
// Puts the cursor on the current point.
void cursorToCurrentPoint(Editor& editor);
// The first point of the next (previous) feature; false when the next feature step met the end
// of the list and only beeped (the point is then not stepped).
bool moveToNextFeature(Editor& editor);
void moveToPreviousFeature(Editor& editor);
// The first slot of the current point's feature.
int featureStart(Editor& editor);

struct PointSearch {
  bool found = false;
  int passes = 0;  // tolerance passes made, one dot each on the search line
};
// One search over the slots from startPoint with growing tolerance around `target`; a point
// found becomes the current point.
PointSearch findPointNear(Editor& editor, MapPixel target, int startFeature, int startPoint);
