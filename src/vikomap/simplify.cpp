#include "vikomap/simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace {

bool samePixel(MapPixel a, MapPixel b) { return a.x == b.x && a.y == b.y; }

double pixelDistance(MapPixel a, MapPixel b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// A candidate: a Feature entering (span < 0), or the farthest point of a span of one going in.
struct Candidate {
  double value;           // the deviation it takes away, or the Feature's size
  std::int32_t feature;
  std::int32_t from = -1, to = -1, farthest = -1;  // point indexes within the Feature
  // The heap's top is the largest value; ties go to the earlier Feature and point, so runs are
  // repeatable.
  bool operator<(const Candidate& other) const {
    if (value != other.value) return value < other.value;
    if (feature != other.feature) return feature > other.feature;
    return from > other.from;
  }
};

// The point of points(from, to) farthest from the chord from..to, and its distance (0: none).
Candidate farthestOf(const std::vector<MapPixel>& points, std::int32_t feature, std::int32_t from,
                     std::int32_t to) {
  Candidate best{0, feature, from, to, -1};
  for (std::int32_t k = from + 1; k < to; ++k) {
    const double d = segmentDistance(points[k], points[from], points[to]);
    if (d > best.value) {
      best.value = d;
      best.farthest = k;
    }
  }
  return best;
}

// The points a Feature enters with: its ends and joints, no pixel twice in a row, and for a
// closed one with nothing between its ends the point farthest from its start.
std::vector<std::int32_t> startingPoints(const MapFeature& feature) {
  const std::vector<MapPixel>& points = feature.points;
  const auto last = static_cast<std::int32_t>(points.size() - 1);
  std::vector<std::int32_t> joints(feature.joints.begin(), feature.joints.end());
  std::sort(joints.begin(), joints.end());
  std::vector<std::int32_t> kept = {0};
  for (std::int32_t joint : joints)
    if (joint > kept.back() && joint < last && !samePixel(points[joint], points[kept.back()]) &&
        !samePixel(points[joint], points[last]))
      kept.push_back(joint);
  if (kept.size() == 1 && samePixel(points[0], points[last])) {
    std::int32_t farthest = 1;
    for (std::int32_t k = 1; k < last; ++k)
      if (pixelDistance(points[k], points[0]) > pixelDistance(points[farthest], points[0]))
        farthest = k;
    kept.push_back(farthest);
  }
  kept.push_back(last);
  return kept;
}

}  // namespace

double segmentDistance(MapPixel p, MapPixel a, MapPixel b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

SimplifyResult simplifyToBudget(std::vector<MapFeature>& features, long budget,
                                long featureLimit) {
  SimplifyResult result;
  result.slotsBefore = slotsOf(features);
  if (result.slotsBefore <= budget && static_cast<long>(features.size()) <= featureLimit) {
    result.slotsAfter = result.slotsBefore;
    return result;
  }

  // Features enter in groups: visible ones by falling rank, then those too small to see.
  const std::size_t count = features.size();
  std::vector<double> size(count, 0);
  for (std::size_t f = 0; f < count; ++f)
    for (const MapPixel& point : features[f].points)
      size[f] = std::max(size[f], pixelDistance(point, features[f].points.front()));
  std::vector<std::int32_t> order(count);
  for (std::size_t f = 0; f < count; ++f) order[f] = static_cast<std::int32_t>(f);
  const auto groupBefore = [&](std::int32_t a, std::int32_t b) {
    const bool visibleA = size[a] > MinVisibleSize, visibleB = size[b] > MinVisibleSize;
    if (visibleA != visibleB) return visibleA;
    return visibleA && features[a].rank > features[b].rank;
  };
  std::stable_sort(order.begin(), order.end(), groupBefore);

  std::vector<std::vector<bool>> kept(count);
  std::vector<bool> featureKept(count, false);
  std::priority_queue<Candidate> heap;
  long slots = 1;  // the EndMarker
  long featuresLeft = 0;
  std::size_t nextGroup = 0;
  long waiting = 0;  // Features of the open group not yet taken or refused
  const auto openGroup = [&] {
    const std::size_t start = nextGroup;
    while (nextGroup < count && (nextGroup == start || !groupBefore(order[start], order[nextGroup]))) {
      heap.push({size[order[nextGroup]], order[nextGroup]});
      ++nextGroup;
      ++waiting;
    }
  };
  const auto pushSpan = [&](std::int32_t f, std::int32_t from, std::int32_t to) {
    const Candidate candidate = farthestOf(features[f].points, f, from, to);
    if (candidate.farthest >= 0) heap.push(candidate);
  };
  // A span goes in at its farthest point together with the farthest points of the spans this
  // leaves that deviate more than it did, so that the map's largest deviation never grows; all
  // of them or none when the slots left are fewer.
  std::vector<Candidate> pending, done;
  std::vector<std::int32_t> added;
  double refused = 0;  // the largest deviation of a span that could not go in
  const auto split = [&](const Candidate& top) {
    pending = {top};
    done.clear();
    added.clear();
    while (!pending.empty()) {
      const Candidate span = pending.back();
      pending.pop_back();
      if (span.farthest < 0) continue;
      if (span.value <= top.value && added.size() > 0) {
        done.push_back(span);
        continue;
      }
      added.push_back(span.farthest);
      for (const Candidate& part : {farthestOf(features[span.feature].points, span.feature, span.from, span.farthest),
                                    farthestOf(features[span.feature].points, span.feature, span.farthest, span.to)})
        pending.push_back(part);
    }
    if (slots + static_cast<long>(added.size()) > budget) {
      refused = std::max(refused, top.value);
      return;
    }
    for (std::int32_t point : added) kept[top.feature][point] = true;
    slots += static_cast<long>(added.size());
    for (const Candidate& span : done) heap.push(span);
  };
  openGroup();
  while (!heap.empty() && slots < budget) {
    const Candidate top = heap.top();
    heap.pop();
    const std::int32_t f = top.feature;
    if (top.from >= 0) {
      split(top);
      continue;
    }
    --waiting;
    const std::vector<std::int32_t> starting = startingPoints(features[f]);
    if (featuresLeft < featureLimit && slots + 1 + static_cast<long>(starting.size()) <= budget) {
      featureKept[f] = true;
      ++featuresLeft;
      slots += 1 + static_cast<long>(starting.size());
      kept[f].assign(features[f].points.size(), false);
      for (std::size_t k = 0; k < starting.size(); ++k) {
        kept[f][starting[k]] = true;
        if (k > 0) pushSpan(f, starting[k - 1], starting[k]);
      }
    }
    if (waiting == 0 && featuresLeft < featureLimit) openGroup();
  }
  // What is left in the heap are the deviations the map keeps.
  result.maxDeviation = refused;
  while (!heap.empty()) {
    if (heap.top().from >= 0) result.maxDeviation = std::max(result.maxDeviation, heap.top().value);
    heap.pop();
  }

  std::vector<MapFeature> fitted;
  for (std::size_t f = 0; f < count; ++f) {
    if (!featureKept[f]) {
      ++result.featuresDropped;
      continue;
    }
    MapFeature feature = std::move(features[f]);
    std::vector<MapPixel> points;
    std::vector<std::uint32_t> joints;
    std::vector<std::uint32_t> oldJoints = feature.joints;
    std::sort(oldJoints.begin(), oldJoints.end());
    for (std::size_t k = 0; k < feature.points.size(); ++k) {
      if (!kept[f][k]) continue;
      if (std::binary_search(oldJoints.begin(), oldJoints.end(), static_cast<std::uint32_t>(k)))
        joints.push_back(static_cast<std::uint32_t>(points.size()));
      points.push_back(feature.points[k]);
    }
    result.pointsDropped += static_cast<long>(feature.points.size() - points.size());
    feature.points = std::move(points);
    feature.joints = std::move(joints);
    fitted.push_back(std::move(feature));
  }
  features = std::move(fitted);
  result.slotsAfter = slotsOf(features);
  return result;
}
