/*
 * Thins the points of all Features together until they fit a slot budget, then drops whole
 * Features if that is not enough. simplifyToBudget copies the points into one linked array and
 * keeps the interior ones in a heap by triangle area. Each removal gives the neighbours new
 * triangles, so they are pushed again under a higher version, and their older heap entries are
 * skipped when they surface. Links, live counts and the slot total have to change together,
 * because the last pass rebuilds the Features from the links alone.
 */
#include "vikomap/simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace {

// A vertex's area at the moment it was pushed; it counts only while its version equals the
// vertex's own.
struct Candidate {
  double area;
  std::int64_t vertex;
  std::uint32_t version;
  // The heap's top is the least area; ties go to the earlier vertex, so runs are repeatable.
  bool operator<(const Candidate& other) const {
    // std::priority_queue keeps the greatest on top, so the comparison is turned round: area 2
    // ranks above area 5 and comes out first.
    if (area != other.area) return area > other.area;
    return vertex > other.vertex;
  }
};

// All points of all Features in one array, linked within their Feature.
struct Vertices {
  // The arrays share one index. Removal only relinks and clears `alive`; no element moves, so the
  // indexes held in the heap stay valid.
  std::vector<MapPixel> point;
  std::vector<std::int64_t> previous, next;  // -1 at a Feature's ends
  std::vector<std::int32_t> feature;
  std::vector<std::uint32_t> version;
  std::vector<double> floorArea;             // the largest area removed next to it so far
  std::vector<bool> alive;
};

// Half the cross product of the two sides that meet at b, worked out in double. (0,0), (2,2),
// (4,0) gives 4; three points in a straight line give 0 and are among the first to go.
double triangleArea(MapPixel a, MapPixel b, MapPixel c) {
  const double cross = (static_cast<double>(a.x) - b.x) * (static_cast<double>(c.y) - b.y) -
                       (static_cast<double>(a.y) - b.y) * (static_cast<double>(c.x) - b.x);
  return std::fabs(cross) / 2;
}

bool samePixel(MapPixel a, MapPixel b) { return a.x == b.x && a.y == b.y; }

double lengthOf(const MapFeature& feature) {
  double length = 0;
  for (std::size_t k = 1; k < feature.points.size(); ++k)
    length += std::hypot(static_cast<double>(feature.points[k].x) - feature.points[k - 1].x,
                         static_cast<double>(feature.points[k].y) - feature.points[k - 1].y);
  return length;
}

}  // namespace

SimplifyResult simplifyToBudget(std::vector<MapFeature>& features, long budget,
                                long featureLimit) {
  SimplifyResult result;
  result.slotsBefore = slotsOf(features);
  long slots = result.slotsBefore;
  long featuresLeft = static_cast<long>(features.size());
  if (slots <= budget && featuresLeft <= featureLimit) {
    result.slotsAfter = slots;
    return result;
  }

  Vertices v;
  // `first` stays a valid way into a Feature's list because its start point is never unlinked;
  // `count` follows its live points.
  std::vector<std::int64_t> first(features.size()), count(features.size());
  std::vector<bool> featureAlive(features.size(), true);
  for (std::size_t f = 0; f < features.size(); ++f) {
    first[f] = static_cast<std::int64_t>(v.point.size());
    count[f] = static_cast<std::int64_t>(features[f].points.size());
    for (std::size_t k = 0; k < features[f].points.size(); ++k) {
      const auto index = static_cast<std::int64_t>(v.point.size());
      v.point.push_back(features[f].points[k]);
      v.previous.push_back(k == 0 ? -1 : index - 1);
      v.next.push_back(k + 1 == features[f].points.size() ? -1 : index + 1);
      v.feature.push_back(static_cast<std::int32_t>(f));
    }
  }
  const std::size_t n = v.point.size();
  v.version.assign(n, 0);
  v.floorArea.assign(n, 0);
  v.alive.assign(n, true);

  std::priority_queue<Candidate> heap;
  // Raising the version here voids any earlier entry of the same vertex. A vertex with a triangle
  // of 2 beside a removed one of 6 enters with 6.
  const auto push = [&](std::int64_t i) {
    if (v.previous[i] < 0 || v.next[i] < 0) return;  // end points stay
    const double area =
        std::max(triangleArea(v.point[v.previous[i]], v.point[i], v.point[v.next[i]]),
                 v.floorArea[i]);
    heap.push({area, i, ++v.version[i]});
  };
  for (std::size_t i = 0; i < n; ++i) push(static_cast<std::int64_t>(i));

  // Unlinks an interior point.
  const auto unlink = [&](std::int64_t i) {
    // Both neighbours must exist, as the links are written through them. The higher version voids
    // what the heap still holds for this vertex.
    v.alive[i] = false;
    ++v.version[i];
    v.next[v.previous[i]] = v.next[i];
    v.previous[v.next[i]] = v.previous[i];
    --count[v.feature[i]];
    --slots;
  };

  while (slots > budget && !heap.empty()) {
    const Candidate top = heap.top();
    heap.pop();
    const std::int64_t i = top.vertex;
    // An entry for a removed vertex, or one pushed again since, is out of date.
    if (!v.alive[i] || top.version != v.version[i]) continue;
    const std::int64_t before = v.previous[i], after = v.next[i];
    unlink(i);
    // The floors have to rise before the pushes below, which read them.
    v.floorArea[before] = std::max(v.floorArea[before], top.area);
    v.floorArea[after] = std::max(v.floorArea[after], top.area);
    if (samePixel(v.point[before], v.point[after])) {
      // The neighbours meet: the pixel is stored once. A Feature left as one pixel goes whole.
      const std::int32_t f = v.feature[i];
      // Points P, Q, P come here once Q is gone: unlink took one of the four slots, and the other
      // three go now.
      if (v.previous[before] < 0 && v.next[after] < 0) {
        featureAlive[f] = false;
        --featuresLeft;
        slots -= 3;  // its FeatureStart and the two remaining points
        result.featuresDropped += 1;
        v.alive[before] = v.alive[after] = false;
        continue;
      }
      const std::int64_t gone = v.next[after] < 0 ? before : after;  // an end point stays
      const std::int64_t keep = gone == before ? after : before;
      unlink(gone);
      // The kept point now borders on the vertex beyond the pair, so its triangle is new; it and
      // its neighbours are queued again.
      push(keep);
      if (v.previous[keep] >= 0) push(v.previous[keep]);
      if (v.next[keep] >= 0) push(v.next[keep]);
      continue;
    }
    push(before);
    push(after);
  }

  // Only end points left, or more Features than names: the shortest Features go first.
  if (slots > budget || featuresLeft > featureLimit) {
    std::vector<std::size_t> order;
    for (std::size_t f = 0; f < features.size(); ++f)
      if (featureAlive[f]) order.push_back(f);
    std::vector<double> length(features.size(), 0);
    for (std::size_t f : order) {
      MapFeature remaining;
      for (std::int64_t i = first[f]; i >= 0; i = v.next[i]) remaining.points.push_back(v.point[i]);
      length[f] = lengthOf(remaining);
    }
    // A stable sort leaves Features of equal length in map order, so the choice of what goes is
    // repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return length[a] < length[b]; });
    for (std::size_t f : order) {
      // Tested before each drop, so no more Features go than the two limits ask for.
      if (slots <= budget && featuresLeft <= featureLimit) break;
      featureAlive[f] = false;
      --featuresLeft;
      // The FeatureStart and the points still linked: a Feature down to its two ends frees 3
      // slots.
      slots -= 1 + count[f];
      result.featuresDropped += 1;
    }
  }

  std::vector<MapFeature> kept;
  for (std::size_t f = 0; f < features.size(); ++f) {
    if (!featureAlive[f]) continue;
    MapFeature feature;
    feature.colour = features[f].colour;
    // The name can be moved out because `features` is replaced as a whole below; the points come
    // from the links.
    feature.name = std::move(features[f].name);
    for (std::int64_t i = first[f]; i >= 0; i = v.next[i]) feature.points.push_back(v.point[i]);
    result.pointsDropped += static_cast<long>(features[f].points.size() - feature.points.size());
    kept.push_back(std::move(feature));
  }
  features = std::move(kept);
  result.slotsAfter = slotsOf(features);
  return result;
}
