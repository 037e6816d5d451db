/*
 * Checks two thinning rules with tables of edge cases: the step that a number of records and
 * chains calls for, and whether a chain is long enough to survive a step.
 */
#include "converter/chaining_and_thinning.h"

#include <gtest/gtest.h>

namespace {

TEST(Thinning, StepFromRecordsAndChains) {
  // The rows agree with records / (2992 - 2 * chains) + 1 in whole numbers: 5000 records and 1495
  // chains give 5000 / 2 + 1 = 2501. At 1496 chains the divisor is used up and the step is 0.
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

TEST(Thinning, ChainKeptWhenRoundedCountAboveOne) {
  // In these rows a chain stays when it has at least half a step of points: at step 20, 10 points
  // stay and 7 go.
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
