#pragma once
// Helpers of the whole-map tasks that remove many slots in one compacting pass: each slot is
// moved at most once, instead of moving the rest of the list down at every removal.
#include <vector>

#include "map/map_document.h"

// The marker slots a pass removes, by their ordinal in the list before the pass (the k-th marker
// owns featureNames[k]), so the names can follow in one pass at the end.
struct RemovedMarkers {
  std::vector<unsigned char> removed;  // [ordinal], 1-based
  void mark(int ordinal);
  bool has(int ordinal) const;
};

// Takes out every name whose owner was removed; names without an owner stay.
void removeMarkedNames(MapDocument& document, const RemovedMarkers& markers);
// The list is now `kept` slots long; the slots freed after it are cleared.
void endCompaction(MapDocument& document, int kept);
