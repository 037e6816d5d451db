#pragma once
// Fitting a map's Features into a budget of point slots, by a top-down refinement over the whole
// map at once: each Feature enters with its end points (and its joints), then the point farthest
// from the chord it is left out of, map-wide, goes in next, until the slots are used. The
// distances are in map pixels, so the map's maximum deviation from what was read is the largest
// distance left. Whole Features are candidates in the same order, by their size (how far their
// points reach from their first), and in groups of falling rank: what is too small to see goes
// last, and no Feature is starved to its ends while larger deviations remain elsewhere.
#include <vector>

#include "vikomap/map_features.h"

struct SimplifyResult {
  long slotsBefore = 0;
  long slotsAfter = 0;
  long pointsDropped = 0;    // points removed from Features that stay
  long featuresDropped = 0;  // Features removed whole (with their points)
  double maxDeviation = 0;   // pixels: the farthest a point read lies from the line kept
};

// A Feature of this size in pixels or less shows as a dot: it is taken after all others.
constexpr double MinVisibleSize = 1.5;

// Keeps points and Features until slotsOf(features) <= budget and at most `featureLimit`
// Features are left; nothing changes when both hold already. A Feature's ends and joints stay
// (a closed one also keeps its point farthest from its start), the Features that stay keep
// their order, and a distance of 0 adds no point. Features must hold at least two points, no
// two consecutive equal.
SimplifyResult simplifyToBudget(std::vector<MapFeature>& features, long budget,
                                long featureLimit = MaxFeatureNames - 1);

// The distance in pixels from p to the segment from a to b.
double segmentDistance(MapPixel p, MapPixel a, MapPixel b);
