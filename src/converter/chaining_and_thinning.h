#pragma once
// After the last DLG file of a map: Segments of one colour that meet end to end are joined into
// Chains (the ".dat" file), which are thinned to VIKO's point budget (the ".map" file).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"

// The thinning step for a ".dat" file of `datRecords` records holding `chainCount` Chains, or 0
// when the budget 2992 - 2 x chains leaves no room (the problem message).
int thinningStepFor(long datRecords, int chainCount);
// Whether a Chain of `points` points survives thinning with `step`: round(points / step + 1) > 1,
// in 32-bit floats with halves to even.
bool chainKept(long points, int step);

// The first and last points of the Segments of a map, sorted by point, then by Segment number
// (a Segment's first point before its last), so that a Chain's continuation is looked up.
struct SegmentEnd {
  std::uint32_t point = 0;  // X and Y as one key: two point records are the same point
  int segment = 0;
  bool last = false;
  auto operator<=>(const SegmentEnd&) const = default;
};
std::vector<SegmentEnd> segmentEndIndex(const Converter& converter);

// The continuation of a Chain ending at `end` among the Segments after `start`: the first unused
// one of the same colour that begins there (forward) or else ends there (reversed).
struct Continuation {
  int segment = 0;  // 0: none
  bool reversed = false;
};
Continuation findContinuation(const Converter& converter, const std::vector<SegmentEnd>& index,
                              int start, int colour, MapPixel end);

// Chains the Segments of "temp" into the ".dat" file; sets chainCount and datRecords.
void chainSegments(Converter& converter);
// Writes the ".map" file from the ".dat" file of `datRecords` records (EndMarker included);
// returns the records written.
long thinToMap(Converter& converter, long datRecords, int step);
// Chaining, thinning, the reduction lines and the preview of a single map.
void finishMap(Converter& converter);
// The point budget cannot be met: the problem message, then the end of the program.
void reportTooManyChains(Converter& converter);
