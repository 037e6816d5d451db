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

namespace {

// Each Feature's size: the greatest distance of a point from its first.
std::vector<double> featureSizes(const std::vector<MapFeature>& features) {
  std::vector<double> size(features.size(), 0);
  for (std::size_t f = 0; f < features.size(); ++f)
    for (const MapPixel& point : features[f].points)
      size[f] = std::max(size[f], pixelDistance(point, features[f].points.front()));
  return size;
}

// The choice of points under way: which Features and points are kept, and the candidates left.
struct Simplification {
  std::vector<MapFeature>& features;
  long budget;
  long featureLimit;
  std::vector<double> size;            // per Feature, see featureSizes
  std::vector<std::int32_t> order{};   // Features in the order their groups enter
  std::vector<std::vector<bool>> kept{};  // per Feature taken in, per point
  std::vector<bool> featureKept{};
  std::priority_queue<Candidate> heap{};
  long slots = 1;  // the EndMarker
  long featuresLeft = 0;
  std::size_t nextGroup = 0;
  long waiting = 0;    // Features of the open group not yet taken or refused
  double refused = 0;  // the largest deviation of a span that could not go in
  // Work lists of splitSpan, kept between calls.
  std::vector<Candidate> pending{}, done{};
  std::vector<std::int32_t> added{};
};

// Features enter in groups: visible ones by falling rank, then those too small to see.
bool groupBefore(const Simplification& s, std::int32_t a, std::int32_t b) {
  const bool visibleA = s.size[a] > MinVisibleSize, visibleB = s.size[b] > MinVisibleSize;
  if (visibleA != visibleB) return visibleA;
  return visibleA && s.features[a].rank > s.features[b].rank;
}

void orderGroups(Simplification& s) {
  const std::size_t count = s.features.size();
  s.order.resize(count);
  for (std::size_t f = 0; f < count; ++f) s.order[f] = static_cast<std::int32_t>(f);
  std::stable_sort(s.order.begin(), s.order.end(),
                   [&](std::int32_t a, std::int32_t b) { return groupBefore(s, a, b); });
}

// Offers every Feature of the next group.
void openGroup(Simplification& s) {
  const std::size_t count = s.features.size();
  const std::size_t start = s.nextGroup;
  while (s.nextGroup < count &&
         (s.nextGroup == start || !groupBefore(s, s.order[start], s.order[s.nextGroup]))) {
    s.heap.push({s.size[s.order[s.nextGroup]], s.order[s.nextGroup]});
    ++s.nextGroup;
    ++s.waiting;
  }
}

void pushSpan(Simplification& s, std::int32_t f, std::int32_t from, std::int32_t to) {
  const Candidate candidate = farthestOf(s.features[f].points, f, from, to);
  if (candidate.farthest >= 0) s.heap.push(candidate);
}

// A span goes in at its farthest point together with the farthest points of the spans this
// leaves that deviate more than it did, so that the map's largest deviation never grows; all
// of them or none when the slots left are fewer.
void splitSpan(Simplification& s, const Candidate& top) {
  s.pending = {top};
  s.done.clear();
  s.added.clear();
  while (!s.pending.empty()) {
    const Candidate span = s.pending.back();
    s.pending.pop_back();
    if (span.farthest < 0) continue;
    if (span.value <= top.value && s.added.size() > 0) {
      s.done.push_back(span);
      continue;
    }
    s.added.push_back(span.farthest);
    const std::vector<MapPixel>& points = s.features[span.feature].points;
    for (const Candidate& part : {farthestOf(points, span.feature, span.from, span.farthest),
                                  farthestOf(points, span.feature, span.farthest, span.to)})
      s.pending.push_back(part);
  }
  if (s.slots + static_cast<long>(s.added.size()) > s.budget) {
    s.refused = std::max(s.refused, top.value);
    return;
  }
  for (std::int32_t point : s.added) s.kept[top.feature][point] = true;
  s.slots += static_cast<long>(s.added.size());
  for (const Candidate& span : s.done) s.heap.push(span);
}

// Takes Feature `f` in with its starting points when the limits leave room, and offers its spans.
void enterFeature(Simplification& s, std::int32_t f) {
  const std::vector<std::int32_t> starting = startingPoints(s.features[f]);
  if (s.featuresLeft >= s.featureLimit ||
      s.slots + 1 + static_cast<long>(starting.size()) > s.budget)
    return;
  s.featureKept[f] = true;
  ++s.featuresLeft;
  s.slots += 1 + static_cast<long>(starting.size());
  s.kept[f].assign(s.features[f].points.size(), false);
  for (std::size_t k = 0; k < starting.size(); ++k) {
    s.kept[f][starting[k]] = true;
    if (k > 0) pushSpan(s, f, starting[k - 1], starting[k]);
  }
}

// Takes the largest candidate, Feature or span, until the slots are spent or none is left.
void choosePoints(Simplification& s) {
  openGroup(s);
  while (!s.heap.empty() && s.slots < s.budget) {
    const Candidate top = s.heap.top();
    s.heap.pop();
    if (top.from >= 0) {
      splitSpan(s, top);
      continue;
    }
    --s.waiting;
    enterFeature(s, top.feature);
    if (s.waiting == 0 && s.featuresLeft < s.featureLimit) openGroup(s);
  }
}

// The largest deviation the map keeps: the spans left in the heap and those refused.
double keptDeviation(Simplification& s) {
  double deviation = s.refused;
  while (!s.heap.empty()) {
    if (s.heap.top().from >= 0) deviation = std::max(deviation, s.heap.top().value);
    s.heap.pop();
  }
  return deviation;
}

// Feature `f` with only its kept points, its joints renumbered to match.
MapFeature keptPointsOf(const Simplification& s, std::size_t f, MapFeature feature) {
  std::vector<MapPixel> points;
  std::vector<std::uint32_t> joints;
  std::vector<std::uint32_t> oldJoints = feature.joints;
  std::sort(oldJoints.begin(), oldJoints.end());
  for (std::size_t k = 0; k < feature.points.size(); ++k) {
    if (!s.kept[f][k]) continue;
    if (std::binary_search(oldJoints.begin(), oldJoints.end(), static_cast<std::uint32_t>(k)))
      joints.push_back(static_cast<std::uint32_t>(points.size()));
    points.push_back(feature.points[k]);
  }
  feature.points = std::move(points);
  feature.joints = std::move(joints);
  return feature;
}

// Replaces the Features by the kept ones with their kept points, counting what was dropped.
void keepChosen(Simplification& s, SimplifyResult& result) {
  std::vector<MapFeature> fitted;
  for (std::size_t f = 0; f < s.features.size(); ++f) {
    if (!s.featureKept[f]) {
      ++result.featuresDropped;
      continue;
    }
    const std::size_t before = s.features[f].points.size();
    fitted.push_back(keptPointsOf(s, f, std::move(s.features[f])));
    result.pointsDropped += static_cast<long>(before - fitted.back().points.size());
  }
  s.features = std::move(fitted);
}

}  // namespace

SimplifyResult simplifyToBudget(std::vector<MapFeature>& features, long budget,
                                long featureLimit) {
  SimplifyResult result;
  result.slotsBefore = slotsOf(features);
  if (result.slotsBefore <= budget && static_cast<long>(features.size()) <= featureLimit) {
    result.slotsAfter = result.slotsBefore;
    return result;
  }
  Simplification s{features, budget, featureLimit, featureSizes(features)};
  orderGroups(s);
  s.kept.resize(features.size());
  s.featureKept.assign(features.size(), false);
  choosePoints(s);
  result.maxDeviation = keptDeviation(s);
  keepChosen(s, result);
  result.slotsAfter = slotsOf(features);
  return result;
}
