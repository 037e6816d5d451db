// The budgeted Visvalingam-Whyatt over all Features of a map.
#include <ostream>

#include <gtest/gtest.h>

#include "vikomap/simplify.h"

namespace {

MapFeature line(std::vector<MapPixel> points) {
  MapFeature feature;
  feature.colour = 4;
  feature.points = std::move(points);
  return feature;
}

bool sameMapPixels(const std::vector<MapPixel>& a, const std::vector<MapPixel>& b) {
  // Comparing the sizes first keeps the loop from indexing past the end of b. The comparison
  // depends on order.
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].x != b[k].x || a[k].y != b[k].y) return false;
  return true;
}

// A zigzag whose teeth grow along it, so every point has its own area.
MapFeature zigzag(int points, int start) {
  // x rises by 10 per point, so no two points of one zigzag share an x. Inner point k forms a
  // triangle of area 10 * (k + 1) with its neighbours: 20 for k = 1, 30 for k = 2.
  std::vector<MapPixel> pixels;
  for (int k = 0; k < points; ++k)
    pixels.push_back({static_cast<std::int16_t>(start + 10 * k),
                      static_cast<std::int16_t>(100 + (k % 2 == 0 ? 0 : 1 + k))});
  return line(pixels);
}

TEST(Simplify, TheLeastAreaMapWideGoesFirst) {
  // The second Feature's middle point makes the smallest triangle of the map (area 5).
  std::vector<MapFeature> features = {line({{10, 10}, {20, 30}, {30, 10}}),
                                      line({{100, 10}, {110, 11}, {120, 10}})};
  // Six points in two Features take 6 + 2 + 1 = 9 slots, so a budget of 8 forces out exactly one
  // point. The first Feature's triangle has area 200 and must survive.
  const SimplifyResult result = simplifyToBudget(features, slotsOf(features) - 1);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].points.size(), 3u);
  EXPECT_TRUE(sameMapPixels(features[1].points, {{100, 10}, {120, 10}}));
  EXPECT_EQ(result.pointsDropped, 1);
}

struct BudgetCase {
  const char* name;
  long budget;
};

void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

class SimplifyBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(SimplifyBudget, HoldsExactlyAndKeepsEndPoints) {
  std::vector<MapFeature> features = {zigzag(200, 10), zigzag(50, 5), zigzag(120, 7)};
  // simplifyToBudget changes the Features in place, so a copy is needed to compare against
  // afterwards.
  const std::vector<MapFeature> before = features;
  const SimplifyResult result = simplifyToBudget(features, GetParam().budget);
  EXPECT_EQ(slotsOf(features), GetParam().budget);
  EXPECT_EQ(result.slotsAfter, GetParam().budget);
  // 200 + 50 + 120 points, one slot for each of the three Features and one for the map: 370 + 3 +
  // 1 = 374.
  EXPECT_EQ(result.slotsBefore, 374);
  // A fatal check, because the loop below uses the same index for both lists.
  ASSERT_EQ(features.size(), before.size());
  for (std::size_t f = 0; f < features.size(); ++f) {
    EXPECT_EQ(features[f].points.front().x, before[f].points.front().x);
    EXPECT_EQ(features[f].points.back().x, before[f].points.back().x);
    // What stays is a subsequence of what was there.
    std::size_t at = 0;
    // The search goes on from the last match and never moves back. Since x identifies a point
    // within a zigzag, a kept point that is new or out of order drives the index to the end and
    // fails the check.
    for (const MapPixel& kept : features[f].points) {
      while (at < before[f].points.size() && before[f].points[at].x != kept.x) ++at;
      EXPECT_LT(at, before[f].points.size());
    }
  }
}

// 374 is the starting size, so nothing has to go. 10 is the least that keeps all three Features:
// two end points each, 3 * 2 + 3 + 1.
INSTANTIATE_TEST_SUITE_P(Budgets, SimplifyBudget,
                         ::testing::Values(BudgetCase{"NothingToDo", 374}, BudgetCase{"OneLess", 373},
                                           BudgetCase{"Half", 187}, BudgetCase{"EndsOnly", 10}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Simplify, ALoopThatClosesOnItselfGoes) {
  std::vector<MapFeature> features = {line({{10, 10}, {12, 11}, {10, 10}}),
                                      line({{100, 10}, {150, 60}, {200, 10}})};
  // The budget asks for one slot out of 9, but without its middle point the first Feature would
  // run from (10, 10) to itself. The whole Feature goes instead, which leaves 3 + 1 + 1 = 5 slots,
  // well under the budget.
  const SimplifyResult result = simplifyToBudget(features, slotsOf(features) - 1);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].points.size(), 3u);
  EXPECT_EQ(result.featuresDropped, 1);
}

struct WholeFeatureCase {
  const char* name;
  long budget;
  long featureLimit;
};

void PrintTo(const WholeFeatureCase& c, std::ostream* out) { *out << c.name; }

class SimplifyWholeFeatures : public ::testing::TestWithParam<WholeFeatureCase> {};

TEST_P(SimplifyWholeFeatures, TheShortestGoFirst) {
  // The Features are 290, 2 and 90 pixels long and have no inner points to give up. The shortest
  // stands in the middle, so the checks also show that the survivors keep their order.
  std::vector<MapFeature> features = {line({{10, 10}, {300, 10}}), line({{10, 20}, {12, 20}}),
                                      line({{10, 30}, {100, 30}})};
  simplifyToBudget(features, GetParam().budget, GetParam().featureLimit);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].points.back().x, 300);
  EXPECT_EQ(features[1].points.back().x, 100);
}

// Each case makes one limit bind. Three two-point Features take 10 slots and dropping one frees 3,
// which just meets the budget of 7; in the second case the budget is ample but three Features
// exceed the limit of 2.
INSTANTIATE_TEST_SUITE_P(Limits, SimplifyWholeFeatures,
                         ::testing::Values(WholeFeatureCase{"OnlyEndPointsLeft", 7, 100},
                                           WholeFeatureCase{"MoreFeaturesThanNames", 100, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
