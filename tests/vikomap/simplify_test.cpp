// The budgeted top-down refinement over all Features of a map.
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "support/repeatable_random.h"
#include "vikomap/simplify.h"

namespace {

// Builds small Features by hand or by formula, shrinks them with simplifyToBudget and checks what
// is left. The call changes the vector it is given and may remove whole Features from it, so the
// tests copy the input first where they need it later and assert the count before indexing. The
// expected figures fit a cost of one slot per point, one per Feature and one more for the map.
// Single tests cover order, closed loops, joints and the reported deviation; parameterised ones
// run the same checks over a table of budgets and Feature limits.
MapFeature line(std::vector<MapPixel> points) {
  MapFeature feature;
  feature.colour = 4;
  feature.points = std::move(points);
  return feature;
}

// Order counts as well as content. The size check comes first because the loop indexes both
// vectors by the length of `a`. Single pixels are compared through it too, as lists of one.
bool sameMapPixels(const std::vector<MapPixel>& a, const std::vector<MapPixel>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].x != b[k].x || a[k].y != b[k].y) return false;
  return true;
}

// A zigzag whose teeth grow along it, so every point has its own area.
MapFeature zigzag(int points, int start) {
  // X rises by 10 at each point and so never repeats within a zigzag, which lets a test find a
  // point again by its X alone. Even points lie at Y 100, odd ones at 101 + k: 102 for k = 1, 300
  // for k = 199.
  std::vector<MapPixel> pixels;
  for (int k = 0; k < points; ++k)
    pixels.push_back({static_cast<std::int16_t>(start + 10 * k),
                      static_cast<std::int16_t>(100 + (k % 2 == 0 ? 0 : 1 + k))});
  return line(pixels);
}

TEST(Simplify, TheLargestDeviationMapWideGoesInFirst) {
  // The second Feature's middle point lies 1 pixel off its chord, the first's 20.
  std::vector<MapFeature> features = {line({{10, 10}, {20, 30}, {30, 10}}),
                                      line({{100, 10}, {110, 11}, {120, 10}})};
  // The two lines cost 3 + 3 points, 2 Features and 1, so 9 slots; a budget of 8 forces out
  // exactly one point.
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

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

class SimplifyBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(SimplifyBudget, HoldsExactlyAndKeepsEndPoints) {
  std::vector<MapFeature> features = {zigzag(200, 10), zigzag(50, 5), zigzag(120, 7)};
  const std::vector<MapFeature> before = features;
  const SimplifyResult result = simplifyToBudget(features, GetParam().budget);
  EXPECT_EQ(slotsOf(features), GetParam().budget);
  EXPECT_EQ(result.slotsAfter, GetParam().budget);
  EXPECT_EQ(result.slotsBefore, 374);
  ASSERT_EQ(features.size(), before.size());
  for (std::size_t f = 0; f < features.size(); ++f) {
    EXPECT_EQ(features[f].points.front().x, before[f].points.front().x);
    EXPECT_EQ(features[f].points.back().x, before[f].points.back().x);
    // What stays is a subsequence of what was there.
    std::size_t at = 0;
    // `at` carries over from one kept point to the next and never moves back, so a pixel out of
    // order or with an unknown X runs it to the end and fails the check below.
    for (const MapPixel& kept : features[f].points) {
      while (at < before[f].points.size() && before[f].points[at].x != kept.x) ++at;
      EXPECT_LT(at, before[f].points.size());
    }
  }
}

// 374 is the full cost: 200 + 50 + 120 points, 3 Features and 1. At 10 only the six end points
// remain, with the same 3 + 1.
INSTANTIATE_TEST_SUITE_P(Budgets, SimplifyBudget,
                         ::testing::Values(BudgetCase{"NothingToDo", 374}, BudgetCase{"OneLess", 373},
                                           BudgetCase{"Half", 187}, BudgetCase{"EndsOnly", 10}),
                         [](const auto& row) { return std::string(row.param.name); });

// Without its middle point the first Feature would be two equal pixels, so the whole Feature goes.
// That frees more than the one slot asked for, and the other line keeps all 3 points.
TEST(Simplify, ALoopThatClosesOnItselfGoes) {
  std::vector<MapFeature> features = {line({{10, 10}, {12, 11}, {10, 10}}),
                                      line({{100, 10}, {150, 60}, {200, 10}})};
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

// The lines are 290, 2 and 90 pixels long and have no inner points to give up, so a whole one must
// go. Three cost 10 slots and two cost 7; in the second case the budget is ample and the limit of
// 2 Features decides. The last X tells which lines survived, and that they kept their order.
TEST_P(SimplifyWholeFeatures, TheShortestGoFirst) {
  std::vector<MapFeature> features = {line({{10, 10}, {300, 10}}), line({{10, 20}, {12, 20}}),
                                      line({{10, 30}, {100, 30}})};
  simplifyToBudget(features, GetParam().budget, GetParam().featureLimit);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].points.back().x, 300);
  EXPECT_EQ(features[1].points.back().x, 100);
}

INSTANTIATE_TEST_SUITE_P(Limits, SimplifyWholeFeatures,
                         ::testing::Values(WholeFeatureCase{"OnlyEndPointsLeft", 7, 100},
                                           WholeFeatureCase{"MoreFeaturesThanNames", 100, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

// A rough closed coastline of integer pixels, as a fractal comes: midpoint displacement.
MapFeature coastline() {
  RepeatableRandom random{5u};
  std::vector<std::pair<double, double>> ring = {{100, 100}, {900, 100}, {900, 700}, {100, 700}, {100, 100}};
  // Each level doubles the segments, so 4 sides become 4 * 128 = 512 after seven.
  for (int level = 0; level < 7; ++level) {
    std::vector<std::pair<double, double>> finer;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
      const double shift = random.unit() - 0.5;
      const auto [x0, y0] = ring[k];
      const auto [x1, y1] = ring[k + 1];
      // Only the start of each segment is added, since its end is the next one's start; the ring's
      // closing point is added after the loop.
      finer.push_back(ring[k]);
      // The midpoint moves at right angles to its segment, by half of `shift` times the length.
      // From (100, 100) to (900, 100), a shift of 0.25 gives (500, 200).
      finer.push_back({(x0 + x1) / 2 - (y1 - y0) * shift * 0.5, (y0 + y1) / 2 + (x1 - x0) * shift * 0.5});
    }
    finer.push_back(ring.back());
    ring = std::move(finer);
  }
  MapFeature feature;
  for (const auto& [x, y] : ring) {
    const MapPixel pixel{static_cast<std::int16_t>(std::lround(x)), static_cast<std::int16_t>(std::lround(y))};
    // Rounding can put neighbouring points on the same pixel; only the first of such a run is
    // kept.
    if (feature.points.empty() || !sameMapPixels({feature.points.back()}, {pixel})) feature.points.push_back(pixel);
  }
  return feature;
}

// The largest distance of a point read from the segment of the fitted line it was left out of.
double measuredDeviation(const MapFeature& read, const MapFeature& fitted) {
  double worst = 0;
  std::size_t at = 0;
  // Every fitted point must occur in `read`, in the same order, or the searches run past its end.
  for (std::size_t s = 0; s + 1 < fitted.points.size(); ++s) {
    while (!sameMapPixels({read.points[at]}, {fitted.points[s]})) ++at;
    // `k == at` lets the walk leave its start when both ends of the segment are the same pixel, as
    // in a closed ring cut down to its end points.
    for (std::size_t k = at; !sameMapPixels({read.points[k]}, {fitted.points[s + 1]}) || k == at; ++k)
      worst = std::max(worst, segmentDistance(read.points[k], fitted.points[s], fitted.points[s + 1]));
  }
  return worst;
}

TEST(Simplify, TheDeviationToldIsTheMapsAndNeverGrowsWithTheBudget) {
  const MapFeature read = coastline();
  // The largest budget tried, 393, has room for 391 points of one Feature, so with more than 400
  // every round has to drop some.
  ASSERT_GT(read.points.size(), 400u);
  double before = 1e9;
  for (long budget = 8; budget < 400; budget += 7) {
    // Each budget starts from the full coastline again, not from the previous result.
    std::vector<MapFeature> features = {read};
    const SimplifyResult result = simplifyToBudget(features, budget);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_DOUBLE_EQ(result.maxDeviation, measuredDeviation(read, features[0])) << budget;
    EXPECT_LE(result.maxDeviation, before) << budget;
    before = result.maxDeviation;
  }
}

TEST(Simplify, JointsStayWhateverTheBudget) {
  MapFeature feature = zigzag(60, 10);
  feature.joints = {17, 40};
  std::vector<MapFeature> features = {feature};
  simplifyToBudget(features, 6);
  ASSERT_EQ(features.size(), 1u);
  // Two ends and two joints cost 4 + 1 + 1 = 6 slots, the whole budget, so no other point fits.
  EXPECT_TRUE(sameMapPixels(features[0].points, {feature.points[0], feature.points[17], feature.points[40],
                                                 feature.points[59]}));
  // Joints are indices into `points` and must be renumbered when points go: 17 becomes 1 and 40
  // becomes 2.
  EXPECT_EQ(features[0].joints, (std::vector<std::uint32_t>{1, 2}));
}

// Works on its own copy, so the shared constants below keep their rank.
MapFeature ranked(MapFeature feature, double rank) {
  feature.rank = rank;
  return feature;
}

struct AcrossCase {
  const char* name;
  std::vector<MapFeature> features;
  long budget;
  long featureLimit;
  std::vector<std::size_t> kept;  // which Features stay
  long interior;                  // points kept between the ends, all Features together
};

void PrintTo(const AcrossCase& c, std::ostream* out) { *out << c.name; }

class SimplifyAcrossFeatures : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(SimplifyAcrossFeatures, TakesFeaturesAndDetailInTheirOrder) {
  std::vector<MapFeature> features = GetParam().features;
  // The name carries the original index, which shows afterwards which Features stayed.
  for (std::size_t f = 0; f < features.size(); ++f) features[f].name = std::to_string(f);
  simplifyToBudget(features, GetParam().budget, GetParam().featureLimit);
  std::vector<std::size_t> kept;
  long interior = 0;
  for (const MapFeature& feature : features) {
    kept.push_back(std::stoul(feature.name));
    // The cast comes before the subtraction, so a Feature of fewer than two points would count as
    // negative instead of wrapping round.
    interior += static_cast<long>(feature.points.size()) - 2;
  }
  EXPECT_EQ(kept, GetParam().kept);
  EXPECT_EQ(interior, GetParam().interior);
}

// A tooth 40 pixels high (size 100), a long straight line, short straight ones and dots.
const MapFeature Tooth = line({{10, 300}, {60, 260}, {110, 300}});
const MapFeature Long = line({{10, 10}, {400, 10}});
const MapFeature Short = line({{10, 50}, {20, 50}});
const MapFeature Dot = line({{10, 80}, {11, 81}});

// A straight line costs 3 slots and the full tooth 4, on top of 1 for the map. In the first case
// the tooth leaves 2 of 7 slots, too few for a short line. HighestRankFirst fills 1 + 3 + 4 = 8
// with the short line and the tooth, though the dropped line is the longest.
INSTANTIATE_TEST_SUITE_P(
    Budgets, SimplifyAcrossFeatures,
    ::testing::Values(
        // The tooth's 40 pixels come before a short line of 10, a dot after everything.
        AcrossCase{"DetailBeforeSmallFeatures", {Short, Tooth, Short, Dot}, 7, 100, {1}, 1},
        AcrossCase{"DotsLastWhateverTheirRank", {ranked(Dot, 9), Short, ranked(Dot, 9)}, 7, 100, {0, 1}, 0},
        // The rank decides before the size; without a value a Feature ranks last.
        AcrossCase{"HighestRankFirst", {ranked(Long, 1), ranked(Short, 3), ranked(Tooth, 2)}, 8, 100, {1, 2}, 1},
        AcrossCase{"RankUnderTheNameLimit", {ranked(Long, -HUGE_VAL), ranked(Short, 0), ranked(Tooth, 0)}, 100, 2, {1, 2}, 1},
        AcrossCase{"EqualRanksBySize", {ranked(Short, 1), ranked(Long, 1), ranked(Tooth, 0)}, 7, 100, {0, 1}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
