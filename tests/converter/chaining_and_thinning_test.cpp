/*
 * Checks how record and chain counts set the thinning step, which chains survive a step, and which
 * segment continues a chain. The thinning tests are plain tables of inputs and results. The
 * chaining test lays five segments out by hand in a converter's tables, indexes their ends once,
 * then asks for the continuation under different sets of used segments.
 */
#include "converter/chaining_and_thinning.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// All rows fit records / (2992 - 2 * chains) + 1 in whole numbers: 6000 / 2792 is 2, so the step
// is 3. At 1496 chains the divisor reaches zero and the step is 0.
TEST(Thinning, StepFromRecordsAndChains) {
  const struct {
    long records;
    int chains;
    int step;
  } rows[] = {{2500, 200, 1}, {6000, 100, 3}, {2991, 0, 1}, {2992, 0, 2},
              {5000, 1495, 2501}, {5000, 1496, 0}, {5000, 1600, 0}, {40000, 10, 14}};
  for (const auto& row : rows)
    EXPECT_EQ(thinningStepFor(row.records, row.chains), row.step)
        << row.records << " records, " << row.chains << " chains";
}

// In these rows a chain stays when its points are at least half the step: 2 of 4 stays, 2 of 5
// goes.
TEST(Thinning, ChainKeptWhenRoundedCountAboveOne) {
  const struct {
    long points;
    int step;
    bool kept;
  } rows[] = {{2, 5, false}, {3, 5, true}, {2, 4, true}, {2, 1, true}, {1, 3, false},
              {2, 3, true},  {7, 20, false}, {10, 20, true}};
  for (const auto& row : rows)
    EXPECT_EQ(chainKept(row.points, row.step), row.kept)
        << row.points << " points, step " << row.step;
}

}  // namespace

TEST(Chaining, ContinuationIsTheFirstUnusedSegmentOfTheColourAfterTheStart) {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(".");
  auto converter = std::make_unique<Converter>(*platform);
  // Segments 1-5 of two points each (marker, name, first, last): the Chain ends at E; 2 ends
  // there, 3 (another colour) and 5 begin there, 4 both begins and ends there.
  const MapPixel e{100, 100};
  const struct {
    MapPixel first, last;
    int colour;
  } segments[] = {{{1, 1}, e, 7}, {{5, 5}, e, 7}, {e, {9, 9}, 3}, {e, e, 7}, {e, {8, 8}, 7}};
  converter->tempPoints.resize(40);
  int s = 0;
  for (const auto& segment : segments) {
    ++s;
    const int marker = MapHeaderLines + 1 + 4 * (s - 1);
    converter->segmentTable[static_cast<std::size_t>(s)] = marker;
    converter->segmentTable[static_cast<std::size_t>(s + 1)] = marker + 4;
    converter->tempPoints[static_cast<std::size_t>(marker + 2)] = segment.first;
    converter->tempPoints[static_cast<std::size_t>(marker + 3)] = segment.last;
    converter->segments[static_cast<std::size_t>(s)].colour = segment.colour;
  }
  converter->map.segmentCount = s;
  const std::vector<SegmentEnd> index = segmentEndIndex(*converter);
  const struct {
    int start, colour;
    std::vector<int> used;
    int segment;
    bool reversed;
  } rows[] = {{1, 7, {}, 2, true},   {1, 7, {2}, 4, false},       {1, 3, {}, 3, false},
              {4, 7, {}, 5, false},  {1, 7, {2, 4, 5}, 0, false}, {1, 12, {}, 0, false}};
  for (const auto& row : rows) {
    // The index is built once, so only the used flags change between rows. With 2 used the search
    // moves on to 4; from start 4 it finds 5, not the earlier 2.
    for (int t = 1; t <= s; ++t) converter->segments[static_cast<std::size_t>(t)].used = false;
    for (int t : row.used) converter->segments[static_cast<std::size_t>(t)].used = true;
    const Continuation next = findContinuation(*converter, index, row.start, row.colour, e);
    EXPECT_EQ(next.segment, row.segment) << "start " << row.start << ", colour " << row.colour;
    // Segment 0 means no continuation, so its direction is not compared.
    if (next.segment != 0) {
      EXPECT_EQ(next.reversed, row.reversed) << "segment " << next.segment;
    }
  }
}
