/*
 * Cuts the map to its range box and folds away empty and one-point Features. Both point passes
 * walk the slots once, write what stays back to the front of the same arrays, and note the
 * ordinals of removed markers so that the names can follow at the end. A slot with x 0 is a
 * marker, and a FeatureStart carries its colour in y. The Editor-level functions run the passes,
 * then take the change count and the current point from the outcome before any redraw.
 */
#include "editor/editing/trim.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "editor/editing/slot_compaction.h"
#include "platform/keyboard.h"

namespace {

constexpr float RangeBoxAspect = 1.8f;
constexpr float MinutesPerDegree = 60;
constexpr int UntestedTailSlots = 4;  // the EndMarker and the three slots before it

bool isMarkerSlot(const MapDocument& document, int slot) { return document.x[slot] == 0; }

// The next slot the Trim walk tests after slot `slot`, or 0 when the walk meets the EndMarker.
// A FeatureStart is passed with the Feature's first point; a marker right after a FeatureStart
// (an empty Feature) or where the first point should stand (a one-point Feature) is taken as
// the next FeatureStart.
int nextTestedSlot(const MapDocument& document, int slot, int last) {
  int i = slot + 1;
  // With markers in slots 1 and 5, points in 2-4 and 6-7 and the EndMarker in 8, the call for slot
  // 0 gives 3, for slot 4 gives 7 and for slot 7 gives 0.
  while (i < last && isMarkerSlot(document, i)) {
    ++i;
    if (i < last && !isMarkerSlot(document, i)) ++i;
  }
  return i < last ? i : 0;
}

// One entry of the small look-ahead queue of the ClearSinglePts pass.
struct QueuedSlot {
  std::int16_t x = 0;
  std::int16_t y = 0;
  int ordinal = 0;       // its number among the markers (0 for a MapPoint)
  bool endMarker = false;
};

bool isFeatureStart(const QueuedSlot& slot) { return slot.x == 0 && !slot.endMarker; }

}  // namespace

PixelBox rangeBoxAround(const MapHeader& header, float centreX, float centreY) {
  // mapRange counts minutes of latitude: at 600 pixels per degree a range of 30 gives a half
  // height of 300 pixels and a half width of 540.
  const float halfHeight = header.pixelsPerDegree * header.mapRange / MinutesPerDegree;
  const float halfWidth = RangeBoxAspect * halfHeight;
  return {centreX - halfWidth, centreX + halfWidth, centreY - halfHeight, centreY + halfHeight};
}

PixelBox mapRangeBox(const MapHeader& header) {
  // Both differences are origin minus centre, because pixel x grows as longitude falls and y grows
  // as latitude falls. A centre half a degree below the origin's latitude lies at y 300 when the
  // scale is 600.
  const float centreX = (header.originLon - header.mapCentreLon) * header.pixelsPerDegree;
  const float centreY = (header.originLat - header.mapCentreLat) * header.pixelsPerDegree;
  return rangeBoxAround(header, centreX, centreY);
}

bool isOutside(const PixelBox& box, float x, float y) {
  return x > box.right || y > box.bottom || x < box.left || y < box.top;
}

TrimOutcome trimPointsToBox(MapDocument& document, const PixelBox& box) {
  TrimOutcome outcome;
  const int last = std::min(document.pointCount, MaxPointSlots);
  if (last < 1) return outcome;
  RemovedMarkers removed;
  int kept = 0;
  int ordinal = 0;
  int featureStartKept = 0;  // where the FeatureStart of the Feature being walked now stands
  int featureOrdinal = 0;
  int tested = nextTestedSlot(document, 0, last);
  for (int slot = 1; slot <= last; ++slot) {
    const std::int16_t x = document.x[slot];
    const std::int16_t y = document.y[slot];
    bool remove = false;
    if (slot == tested) {
      remove = isOutside(box, x, y);
      // The lookup reads slots after the current one, which the compacting writes have not
      // reached. With last 20, testing slot 15 still asks for a next slot, but testing 16 sets 0,
      // which matches no slot, so the rest is kept. A marker in 16 and a point in 17 would carry
      // the walk from 15 to 18.
      tested = last - UntestedTailSlots > slot ? nextTestedSlot(document, slot, last) : 0;
    }
    if (!remove) {
      ++kept;
      document.x[kept] = x;
      document.y[kept] = y;
      // Ordinals count the markers of the list before the pass and are not stepped back when a
      // Feature goes, because the names are matched by that numbering.
      if (x == 0) {
        featureStartKept = kept;
        featureOrdinal = ++ordinal;
      }
      continue;
    }
    outcome.removedSlots += 1;
    outcome.lastRemovalSlot = kept + 1;
    if (slot < last && isMarkerSlot(document, slot + 1)) {
      // The last point of its Feature went: the point before it becomes current, and a Feature
      // left with only its first point goes whole.
      outcome.lastRemovalSlot = kept;
      // With the FeatureStart kept in slot 10 and its first point in 11, kept is 11 here. Stepping
      // back to 9 lets the next Feature overwrite both, and the count rises by three slots in all.
      if (featureStartKept > 0 && kept == featureStartKept + 1) {
        kept -= 2;
        outcome.removedSlots += 2;
        removed.mark(featureOrdinal);
        featureStartKept = 0;
        outcome.lastRemovalSlot = kept;
      }
    }
  }
  endCompaction(document, kept);
  removeMarkedNames(document, removed);
  return outcome;
}

int trimLabelsToRange(MapDocument& document) {
  const MapHeader& header = document.header;
  const float halfHeight = header.mapRange / MinutesPerDegree;
  // A degree of longitude shrinks with the cosine of the latitude, so the half width in degrees
  // must grow: a range of 60 at latitude 60 reaches 1 degree north and south but 2 degrees east
  // and west.
  const float halfWidth =
      header.mapRange / (MinutesPerDegree * std::cos(header.mapCentreLat / DegreesPerRadian));
  const int count = std::min(document.labelCount, MaxLabels);
  int kept = 0;
  for (int k = 1; k <= count; ++k) {
    const float lon = document.labelLon[k];
    const float lat = document.labelLat[k];
    const bool outside = lon > header.mapCentreLon + halfWidth ||
                         lat > header.mapCentreLat + halfHeight ||
                         lon < header.mapCentreLon - halfWidth ||
                         lat < header.mapCentreLat - halfHeight;
    if (outside) continue;
    ++kept;
    if (kept != k) {
      document.labelText[kept] = std::move(document.labelText[k]);
      document.labelLat[kept] = lat;
      document.labelLon[kept] = lon;
      document.labelShowRange[kept] = document.labelShowRange[k];
    }
  }
  for (int k = kept + 1; k <= count; ++k) {
    document.labelText[k].clear();
    document.labelLat[k] = 0;
    document.labelLon[k] = 0;
    document.labelShowRange[k] = 0;
  }
  document.labelCount = kept;
  return count - kept;
}

// Keeps the next two slots in a queue, so that a removal changes what the walk sees next without
// moving the rest of the list.
ClearOutcome clearSinglePointsInList(MapDocument& document) {
  ClearOutcome outcome;
  const int last = std::min(document.pointCount, MaxPointSlots);
  RemovedMarkers removed;
  // The list as it stands during the walk is the kept slots, then this queue, then the slots not
  // read yet. The walk only looks up to two slots ahead.
  constexpr int QueueSize = 3;
  QueuedSlot queue[QueueSize];
  int queued = 0;
  int next = 1;
  int ordinal = 0;
  const auto fill = [&]() {
    while (queued < 2 && next <= last) {
      QueuedSlot& entry = queue[queued++];
      entry.x = document.x[next];
      entry.y = document.y[next];
      // Numbered on entering the queue, in the order of the old list, so removals do not shift the
      // ordinals that removeMarkedNames relies on.
      entry.ordinal = entry.x == 0 ? ++ordinal : 0;
      entry.endMarker = next == last;
      ++next;
    }
  };
  // Drops a marker from the look-ahead and refills it at once, so the test that follows sees the
  // slots as if the list had already closed up.
  const auto take = [&](int index) {
    removed.mark(queue[index].ordinal);
    for (int k = index; k + 1 < queued; ++k) queue[k] = queue[k + 1];
    --queued;
    outcome.removedStarts += 1;
    fill();
  };
  int kept = 0;
  fill();
  while (queued > 0) {
    const QueuedSlot slot = queue[0];
    for (int k = 0; k + 1 < queued; ++k) queue[k] = queue[k + 1];
    --queued;
    // Refilled before the tests so that queue[0] and queue[1] are the two slots after the one
    // being kept, unless the list ends sooner.
    fill();
    ++kept;
    document.x[kept] = slot.x;
    document.y[kept] = slot.y;
    if (!isFeatureStart(slot)) continue;
    // Given two markers, a point and a third marker, the second marker goes here and the refill
    // brings the third to queue[1]. The next test removes that one too, and the lone point and the
    // points after it then belong to the first marker.
    if (queued >= 1 && isFeatureStart(queue[0])) {
      take(0);
      outcome.lastRemovalSlot = kept + 1;
    }
    if (queued >= 2 && isFeatureStart(queue[1])) {
      take(1);
      outcome.lastRemovalSlot = kept + 2;
    }
    if (document.y[kept] == 0) document.y[kept] = 15;
  }
  endCompaction(document, kept);
  removeMarkedNames(document, removed);
  return outcome;
}

void trimToMapRange(Editor& editor) {
  Display& display = editor.platform.display;
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  clearScreen(display);
  const char* const lines[] = {
      "TRIM ALL POINTS AND LABELS OUTSIDE OF MAPRANGE",
      "",
      "This command removes all points and labels outside of the white map border",
      "defined with the CHANGE-CENTER and CHANGE-RANGE commands.",
      "",
      "",
      "To avoid errors near the edge, make the CENTER/RANGE box about 10% larger",
      "",
      "You might consider stopping now and doing a FILES-SAVE before proceeding.",
      "",
      "",
      "",
  };
  for (const char* line : lines) printText(display, line, true);
  printText(display, "Are you ready to proceed? (Y/N) (N)? ", false);
  const std::string answer = enterLine(editor.platform);

  // The view moves to the map's centre before the answer is looked at, so declining the trim still
  // leaves it there.
  editor.view.centreLon = document.header.mapCentreLon;
  editor.view.centreLat = document.header.mapCentreLat;
  cursorToCentre(editor);
  if (answer != "Y" && answer != "y") return;

  moveTextCursor(display, AnswerRow, 1);
  printText(display, "Processing...", false);
  const TrimOutcome outcome = trimPointsToBox(document, mapRangeBox(document.header));
  state.modifiedCount += outcome.removedSlots;
  if (outcome.removedSlots > 0) {
    // The outcome's slot refers to the compacted list. It is held at 0 or above, and the Feature
    // lookup is also held to the new point count.
    state.selection.currentPoint = std::max(outcome.lastRemovalSlot, 0);
    state.selection.currentFeature =
        featureOf(document, std::min(state.selection.currentPoint, document.pointCount));
  }

  moveTextCursor(display, AnswerRow, 1);
  printText(display, "Now removing labels...", false);
  const int labelsRemoved = trimLabelsToRange(document);
  printText(display, std::string(static_cast<std::size_t>(labelsRemoved), '.'), false);
  redrawMap(editor);
}

void clearSinglePoints(Editor& editor) {
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  const ClearOutcome outcome = clearSinglePointsInList(document);
  state.modifiedCount += outcome.removedStarts;
  if (outcome.removedStarts > 0) state.selection.currentPoint = outcome.lastRemovalSlot;
  // The current Feature is worked out again even when nothing was removed; the beep and the redraw
  // are left out in that case.
  state.selection.currentFeature =
      featureOf(document, std::min(state.selection.currentPoint, document.pointCount));
  if (outcome.removedStarts == 0) return;
  beep(editor, AttentionBeep);
  redrawMap(editor);
}
