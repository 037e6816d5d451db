#pragma once
// Fitting a map's Features into a budget of point slots: Visvalingam-Whyatt over all Features of
// the map at once. The point whose triangle with its two neighbours has the least area, map-wide,
// goes first (an area never falls below that of a point removed before it, so the order stays
// that of significance); a Feature's end points stay. A heap keeps it O(n log n).
#include <vector>

#include "vikomap/map_features.h"

struct SimplifyResult {
  long slotsBefore = 0;
  long slotsAfter = 0;
  long pointsDropped = 0;    // points removed from Features that stay
  long featuresDropped = 0;  // Features removed whole (with their points)
};

// Removes points until slotsOf(features) <= budget. Features that shrink to one pixel (a loop
// closed on itself) go; when only end points are left and the budget is still exceeded, or more
// than `featureLimit` Features are left, the shortest Features go whole. Features must hold at
// least two points, no two consecutive equal.
SimplifyResult simplifyToBudget(std::vector<MapFeature>& features, long budget,
                                long featureLimit = MaxFeatureNames - 1);
