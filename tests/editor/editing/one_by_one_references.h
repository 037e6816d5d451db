/*
 * Edits a MapDocument in place with plain, step-by-step passes that trim to a box, clear single
 * points, join touching Features and thin out straight runs, and returns how many slots or joins
 * were handled. Slots count from 1, and a slot with x = 0 is a marker whose y holds a colour.
 * Names follow the order of the markers, so a pass that drops a marker also drops a name. A
 * generator builds repeatable random maps as input.
 */
#pragma once
// The whole-map tasks written the slow way: every removal moves the rest of the list (and of the
// names) down by one at once, and the walk goes on over the list as it then stands. The
// compacting passes must give the same documents.
#include <cstdint>
#include <vector>

#include "editor/core/editor.h"
#include "editor/core/viewport.h"
#include "editor/editing/trim.h"
#include "map/map_document.h"
#include "support/repeatable_random.h"

namespace reference {

inline bool marker(const MapDocument& d, int slot) { return d.x[slot] == 0; }

// A k outside the stored names is ignored, so a marker without a name does no harm. With A, B, C
// and k = 2, C moves to entry 2 and entry 3 is cleared.
inline void eraseName(MapDocument& d, int k) {
  if (k < 1 || k > d.featureNameCount) return;
  for (int n = k; n < d.featureNameCount; ++n) d.featureNames[n] = d.featureNames[n + 1];
  d.featureNames[d.featureNameCount].clear();
  d.featureNameCount -= 1;
}

// Returns the number of slots removed, markers included. The repeat test uses the current count,
// so the stopping point moves down as slots go.
inline int trim(MapDocument& d, const PixelBox& box) {
  int removed = 0;
  int i = 0;
  do {
    i += 1;
    // Steps over a marker and the point right after it, so a Feature's first point is not tested
    // against the box itself.
    while (i < d.pointCount && marker(d, i)) {
      ++i;
      if (i < d.pointCount && !marker(d, i)) ++i;
    }
    if (i >= d.pointCount) break;
    if (isOutside(box, d.x[i], d.y[i])) {
      int start = i - 1;
      while (start >= 1 && !marker(d, start)) --start;
      deleteSlot(d, i);
      removed += 1;
      // True when only the first point of the Feature is left, which then goes too, even if it
      // lies inside the box. The name is erased while the marker still stands, and the higher slot
      // is deleted first so that start stays valid.
      if (marker(d, i) && start >= 1 && i - 1 == start + 1) {
        eraseName(d, featureOf(d, start));
        deleteSlot(d, i - 1);
        deleteSlot(d, start);
        removed += 2;
        i = start - 1;
      } else {
        // The next slot has slid into position i, so step back to test it.
        i -= 1;
      }
    }
  } while (d.pointCount - 4 > i);
  return removed;
}

// Drops a marker found one or two slots after another, so a lone point merges into the following
// Feature under the earlier colour and name. The EndMarker is spared by the bound on s + ahead.
inline int clearSinglePoints(MapDocument& d) {
  int removed = 0;
  for (int s = 1; s <= d.pointCount; ++s) {
    if (!marker(d, s) || s >= d.pointCount) continue;
    for (int ahead : {1, 2}) {
      if (s + ahead < d.pointCount && marker(d, s + ahead)) {
        eraseName(d, featureOf(d, s + ahead));
        deleteSlot(d, s + ahead);
        removed += 1;
      }
    }
    if (d.y[s] == 0) d.y[s] = 15;
  }
  return removed;
}

// Joins a Feature to the next when the colours match and the next starts on the pixel where this
// one ends. The later name survives: A ending at (5, 5) and B starting there become one Feature
// named B.
inline int join(MapDocument& d) {
  int joins = 0;
  int feature = 0;
  bool haveColour = false;
  int colour = 0;
  int i = 0;
  while (i < d.pointCount) {
    i += 1;
    const bool joinsHere = haveColour && !marker(d, i) && i + 1 < d.pointCount &&
                           marker(d, i + 1) && d.y[i + 1] == colour && !marker(d, i + 2) &&
                           d.x[i + 2] == d.x[i] && d.y[i + 2] == d.y[i];
    if (joinsHere) {
      // The same index twice: first the marker goes, then the repeated point that slid into its
      // place.
      deleteSlot(d, i + 1);
      deleteSlot(d, i + 1);
      eraseName(d, feature);
      joins += 1;
    } else if (marker(d, i)) {
      colour = d.y[i];
      haveColour = true;
      feature += 1;
    }
  }
  return joins;
}

// The slope filter without its marks.
inline int scrunch(Editor& editor, float R, int& removalRun) {
  MapDocument& d = editor.document;
  int removed = 0;
  int runLength = 0;
  float previousSlope = 0;
  ScreenPoint previous;
  int i = 0;
  while (i < d.pointCount - 1) {
    i += 1;
    const ScreenPoint at = mapToScreen(editor, d.x[i], d.y[i]);
    if (marker(d, i)) {
      runLength = 0;
    } else if (runLength + 1 <= 2) {
      runLength += 1;
      previousSlope = 0;
    } else {
      runLength += 1;
      float dx = previous.x - at.x;
      const float dy = previous.y - at.y;
      float ratio = 0, slope = 0;
      if (dx == 0 && dy == 0) {
        // A repeated pixel gets ratio R, which for R of 1 or more is inside the limits, so it can
        // be removed.
        ratio = R;
        slope = previousSlope;
      } else {
        if (dx == 0) dx = 0.01f;
        slope = dy / dx;
        if (slope == 0) slope = 0.05f;
        if (slope > -0.2f && slope < 0.2f) slope = slope < 0 ? -0.2f : 0.2f;
        if (slope > 5) slope = 5;
        if (slope < -5) slope = -5;
        const float a = slope < 0 ? -slope : slope;
        const float b = previousSlope < 0 ? -previousSlope : previousSlope;
        // Two nearly flat slopes of opposite sign would give a ratio of -1 and be kept; treating
        // them as equal avoids that.
        if (a <= 0.2f && b <= 0.2f) ratio = 1;
        else if (a >= 5 && b >= 5) ratio = 1;
        else ratio = previousSlope / slope;
        const float vs = editor.view.verticalScale;
        if (dx > 50 * vs || -dx > 50 * vs || dy > 30 * vs || -dy > 30 * vs) ratio = 0;
      }
      // What may go is the slot before i. It stays at a bend, when i ends its Feature, or after
      // five removals in a row; removalRun belongs to the caller and carries over between calls.
      const bool keep = ratio > R || ratio < 1 / R || marker(d, i + 1) || removalRun > 4;
      if (keep) {
        removalRun = 0;
      } else {
        removalRun += 1;
        removed += 1;
        i -= 1;
        deleteSlot(d, i);
      }
      previousSlope = slope;
    }
    previous = at;
  }
  return removed;
}

// A random list: Features of 0 to `maxPoints` points (a few colours, many starting where the one
// before ends), sometimes points before the first FeatureStart, names for every marker.
inline void randomMap(MapDocument& d, std::uint32_t seed, int slots, int maxPoints, int spread) {
  RepeatableRandom random{seed};
  // Keeps one slot back for the EndMarker written at the end.
  const int top = std::min(slots, MaxPointSlots) - 1;
  d.pointCount = 0;
  d.featureNameCount = 0;
  int n = 0;
  int lastX = 1, lastY = 1;
  const auto point = [&](int x, int y) {
    // An x of 0 would turn the point into a marker.
    d.x[++n] = static_cast<std::int16_t>(x == 0 ? 1 : x);
    d.y[n] = static_cast<std::int16_t>(y);
    lastX = d.x[n];
    lastY = y;
  };
  if (random.below(4) == 0) {
    for (int k = random.below(3); k >= 0 && n < top; --k) point(1 + random.below(spread), random.below(spread));
  }
  while (n + 1 < top && d.featureNameCount + 2 < MaxFeatureNames) {
    d.x[++n] = 0;
    d.y[n] = static_cast<std::int16_t>(random.below(3) == 0 ? 0 : 4 + random.below(2));
    d.featureNameCount += 1;
    d.featureNames[d.featureNameCount] = "F" + std::to_string(d.featureNameCount);
    const int points = random.below(maxPoints + 1);
    int x = random.below(2) == 0 ? lastX : 1 + random.below(spread);
    int y = x == lastX ? lastY : random.below(spread);
    for (int k = 0; k < points && n < top; ++k) {
      point(x, y);
      switch (random.below(4)) {
        case 0: x += 3; y += 3; break;        // straight runs for the slope filter
        case 1: break;                        // a repeated pixel
        default: x = 1 + random.below(spread); y = random.below(spread);
      }
    }
  }
  d.x[++n] = 0;
  d.y[n] = 0;
  d.featureNames[++d.featureNameCount] = "Labels begin here";
  d.pointCount = n;
}

}  // namespace reference
