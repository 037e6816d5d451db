/*
 * Finishes a compacting pass over the point list: the ordinals marked during the walk decide which
 * names go, and the freed tail is zeroed before the count shrinks.
 */
#include "editor/editing/slot_compaction.h"

#include <algorithm>

void RemovedMarkers::mark(int ordinal) {
  if (ordinal < 1) return;
  if (static_cast<int>(removed.size()) <= ordinal) removed.resize(ordinal + 1, 0);
  removed[ordinal] = 1;
}

bool RemovedMarkers::has(int ordinal) const {
  return ordinal >= 1 && ordinal < static_cast<int>(removed.size()) && removed[ordinal] != 0;
}

void removeMarkedNames(MapDocument& document, const RemovedMarkers& markers) {
  int kept = 0;
  const int count = std::min(document.featureNameCount, MaxFeatureNames);
  // With four names and ordinal 2 marked, name 3 moves to entry 2 and name 4 to entry 3, then
  // entry 4 is cleared.
  for (int k = 1; k <= count; ++k) {
    if (markers.has(k)) continue;
    ++kept;
    if (kept != k) document.featureNames[kept] = std::move(document.featureNames[k]);
  }
  for (int k = kept + 1; k <= count; ++k) document.featureNames[k].clear();
  document.featureNameCount = kept;
}

void endCompaction(MapDocument& document, int kept) {
  const int last = std::min(document.pointCount, MaxPointSlots);
  for (int slot = kept + 1; slot <= last; ++slot) {
    document.x[slot] = 0;
    document.y[slot] = 0;
  }
  document.pointCount = kept;
}
