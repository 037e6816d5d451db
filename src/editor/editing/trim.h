#pragma once
// TASKS Trim and TASKS ClearSinglePts: cutting the map down to its own range box, and folding
// empty and one-point Features into the Feature that follows them.
#include "editor/core/editor.h"

// A box in map pixels; a point exactly on an edge is inside.
struct PixelBox {
  float left = 0, right = 0, top = 0, bottom = 0;
};
// The range box of a map around the map pixel (centreX, centreY): half height
// pixelsPerDegree x mapRange / 60, half width 1.8 times that (map pixels carry no cosine, so in
// degrees it is 1.8 times as wide as high).
PixelBox rangeBoxAround(const MapHeader& header, float centreX, float centreY);
// The range box around the map's own centre.
PixelBox mapRangeBox(const MapHeader& header);
bool isOutside(const PixelBox& box, float x, float y);

struct TrimOutcome {
  int removedSlots = 0;
  int lastRemovalSlot = 0;  // where the last removal left the current point; 0 when none
};
// The point pass of Trim in one compacting pass. The walk skips each FeatureStart with the first
// point after it (several markers in a row are each taken as a FeatureStart), never tests the
// last three slots before the EndMarker unless that skip lands on one of them, and never tests a
// marker. An outside point is removed; when only the first point of its Feature would be left,
// that point, the FeatureStart and the Feature's name go with it.
TrimOutcome trimPointsToBox(MapDocument& document, const PixelBox& box);
// The label pass of Trim: removes every label outside the box of mapRange / 60 degrees of
// latitude around the map centre (and as wide on the ground); returns how many went.
int trimLabelsToRange(MapDocument& document);

struct ClearOutcome {
  int removedStarts = 0;
  int lastRemovalSlot = 0;  // 0 when nothing was removed
};
// The clean-up pass of ClearSinglePts in one compacting pass: at each FeatureStart the next slot
// is removed when it is a FeatureStart (an empty Feature), then the slot after the next when it
// is one (a one-point Feature), each with its name; colour 0 becomes 15. Nothing is done next to
// the EndMarker, which never goes.
ClearOutcome clearSinglePointsInList(MapDocument& document);

void trimToMapRange(Editor& editor);
void clearSinglePoints(Editor& editor);
