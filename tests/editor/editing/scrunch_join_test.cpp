/*
 * Checks the two whole-map passes: scrunching, which drops points from nearly straight runs, and
 * joining, which merges neighbouring Features of one colour when one ends on the point where the
 * next begins. The table rows go through both the editor's pass and a one-by-one reference, so the
 * hand-written results test the reference too. The last test then uses that reference to judge
 * random maps. Separate tests run the full commands for their typed answers, counters, marks and
 * tones, and follow the count of removals in a row from one call into the next.
 */
#include "editor/editing/scrunch_join.h"

#include <gtest/gtest.h>

#include "case_names.h"
#include "editing_fixture.h"
#include "one_by_one_references.h"

namespace {

const std::string EndText = "Labels begin here";
// The closing slot has the same x = 0 as a FeatureStart, so here it is y, the colour, that tells
// them apart.
constexpr Slot End = {0, 0};
constexpr Slot F4 = {0, 4};
constexpr Slot F5 = {0, 5};

// A straight run of `count` points from (100, 100), `step` map pixels right and down each.
std::vector<Slot> straightRun(int count, int step) {
  std::vector<Slot> slots;
  for (int k = 0; k < count; ++k) slots.push_back({100 + step * k, 100 + step * k});
  return slots;
}

// The result has no closing slot, so several Features could be put one after another before
// withEnd finishes the map.
std::vector<Slot> feature(Slot start, const std::vector<Slot>& points) {
  std::vector<Slot> slots = {start};
  slots.insert(slots.end(), points.begin(), points.end());
  return slots;
}

std::vector<Slot> withEnd(std::vector<Slot> slots) {
  slots.push_back(End);
  return slots;
}

struct ScrunchCase {
  const char* name;
  std::vector<Slot> slots;
  // A larger value makes slopes flatter on screen. Gentle falls 3 for every 10 across, and at
  // scale 2 that becomes 3 for every 20, flat enough for its second point to go as well.
  float horizontalScale;  // the fixture's view otherwise: one screen pixel per map pixel
  std::vector<Slot> expected;
};
void PrintTo(const ScrunchCase& c, std::ostream* out) { *out << c.name; }

// Run20 and Gentle must stay above ScrunchCases, which reads their elements while the globals are
// initialised in order.
const std::vector<Slot> Run20 = straightRun(20, 5);
const std::vector<Slot> Gentle = {{100, 100}, {110, 103}, {120, 106}, {130, 109}, {140, 112}};

// At most five points go in a row, then one is kept. In the line of 20, points 2 to 6 go and 7
// stays, 8 to 12 go and 13 stays, 14 to 17 go, and the last two, 18 and 19, stay.
const ScrunchCase ScrunchCases[] = {
    {"three collinear points stay", withEnd(feature(F4, straightRun(3, 10))), 1,
     withEnd(feature(F4, straightRun(3, 10)))},
    {"five collinear points lose the third", withEnd(feature(F4, straightRun(5, 10))), 1,
     withEnd(feature(F4, {{100, 100}, {110, 110}, {130, 130}, {140, 140}}))},
    {"a straight line of 20 keeps one after five removals", withEnd(feature(F4, Run20)), 1,
     withEnd(feature(F4, {Run20[0], Run20[1], Run20[7], Run20[13], Run20[18], Run20[19]}))},
    {"a point on the next one's pixel goes, even the second",
     withEnd(feature(F4, {{100, 100}, {110, 120}, {110, 120}, {130, 100}, {140, 140}})), 1,
     withEnd(feature(F4, {{100, 100}, {110, 120}, {130, 100}, {140, 140}}))},
    {"a segment 31 high keeps its start",
     withEnd(feature(F4, {{100, 100}, {105, 105}, {110, 110}, {141, 141}, {146, 146}, {151, 151}})),
     1, withEnd(feature(F4, {{100, 100}, {105, 105}, {110, 110}, {146, 146}, {151, 151}}))},
    {"a segment 30 high does not",
     withEnd(feature(F4, {{100, 100}, {105, 105}, {110, 110}, {140, 140}, {145, 145}, {150, 150}})),
     1, withEnd(feature(F4, {{100, 100}, {105, 105}, {145, 145}, {150, 150}}))},
    {"a gentle slope keeps its second point", withEnd(feature(F4, Gentle)), 1,
     withEnd(feature(F4, {Gentle[0], Gentle[1], Gentle[3], Gentle[4]}))},
    {"twice as wide on screen the same slope counts as flat", withEnd(feature(F4, Gentle)), 2,
     withEnd(feature(F4, {Gentle[0], Gentle[3], Gentle[4]}))},
    {"opposite slopes keep the middle point",
     withEnd(feature(F4, {{100, 100}, {110, 110}, {120, 120}, {130, 110}, {140, 100}})), 1,
     withEnd(feature(F4, {{100, 100}, {110, 110}, {120, 120}, {130, 110}, {140, 100}}))},
};

class Scrunch : public testing::TestWithParam<ScrunchCase> {};

TEST_P(Scrunch, ThinsNearlyStraightRuns) {
  const ScrunchCase& c = GetParam();
  for (bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "one by one" : "compacting");
    EditingFixture f;
    f.editor->view.horizontalScale = c.horizontalScale;
    f.setSlots(c.slots, {"A", EndText});
    // Carries the number of removals in a row into the pass and back out, so it must start at 0
    // for a row to stand on its own.
    int removalRun = 0;
    const int removed = oneByOne ? reference::scrunch(*f.editor, 1.2f, removalRun)
                                 : scrunchList(*f.editor, 1.2f, removalRun);
    EXPECT_EQ(f.slots(), c.expected);
    EXPECT_EQ(removed, static_cast<int>(c.slots.size() - c.expected.size()));
  }
}


// The case names contain spaces and commas, which GoogleTest does not allow in test names, so they
// go through caseName instead of being returned as they are.
INSTANTIATE_TEST_SUITE_P(Cases, Scrunch, testing::ValuesIn(ScrunchCases),
                         caseName<ScrunchCase>);

TEST(ScrunchCommand, MarksCountsAndAsksAgainForARatioOfZero) {
  EditingFixture f;
  f.setSlots(withEnd({F4, {100, 100}, {110, 120}, {110, 120}, {130, 100}, {140, 140}, {0, 2},
                      {200, 200}, {210, 200}}),
             {"A", "B", EndText});
  // The ratio 0 makes the command ask again, and the empty second answer is accepted. The check
  // that the script is used up shows that both were read.
  f.type("0\n\n");
  scrunchLines(*f.editor);
  EXPECT_EQ(f.platform->keyboard.script.next, f.platform->keyboard.script.steps.size());
  EXPECT_EQ(f.editor->state.modifiedCount, 1);
  // Ten slots went in and one of the two equal points at (110, 120) came out.
  EXPECT_EQ(f.editor->document.pointCount, 9);
  // The magenta ring around the point that shared its pixel, at screen (330, 195).
  EXPECT_EQ(pixelAt(f.platform->display, 339, 195), LightMagenta);
  // The counters as the last FeatureStart left them: 7 entries visited, 6 kept.
  EXPECT_EQ(visibleTextRow(f.platform->display, 1).substr(70), "PTS  7");
  // The second FeatureStart is entry 7: one FeatureStart, five points and itself. One point was
  // dropped before it, which leaves 6.
  EXPECT_EQ(visibleTextRow(f.platform->display, 2).substr(70), "SAVD 6");
}

TEST(ScrunchCommand, TheRemovalRunGoesOnIntoTheNextRun) {
  const std::vector<Slot> flat = {{100, 100}, {110, 100}, {120, 100},
                                  {130, 100}, {140, 100}, {150, 100}};
  struct Row {
    const char* name;
    int runBefore;
    std::vector<Slot> expected;
  };
  // From a fresh count points 1, 2 and 3 all go, which is under the limit of five. Starting at 5,
  // point 1 is kept, the count begins again, and only 2 and 3 go.
  const Row rows[] = {
      {"fresh", 0, {flat[0], flat[4], flat[5]}},
      // Five removed in a row before: the first point that could go is kept.
      {"after five removals", 5, {flat[0], flat[1], flat[4], flat[5]}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditingFixture f;
    f.setSlots(withEnd(feature(F4, flat)), {"A", EndText});
    int removalRun = row.runBefore;
    scrunchList(*f.editor, 1.2f, removalRun);
    EXPECT_EQ(f.slots(), withEnd(feature(F4, row.expected)));
  }
}

struct JoinCase {
  const char* name;
  std::vector<Slot> slots;
  std::vector<std::string> names;
  std::vector<Slot> expected;
  std::vector<std::string> expectedNames;
};
void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

// A join drops the second FeatureStart and the repeated point, and the merged Feature keeps the
// later name. In the chain of three, two joins take 12 slots down to 8 and leave C as the name,
// while D keeps its own.
const JoinCase JoinCases[] = {
    {"touching Features of one colour join",
     {F4, {1, 1}, {100, 200}, F4, {100, 200}, {5, 5}, End}, {"A", "B", EndText},
     {F4, {1, 1}, {100, 200}, {5, 5}, End}, {"B", EndText}},
    {"different colours stay apart", {F4, {1, 1}, {100, 200}, F5, {100, 200}, {5, 5}, End},
     {"A", "B", EndText}, {F4, {1, 1}, {100, 200}, F5, {100, 200}, {5, 5}, End},
     {"A", "B", EndText}},
    {"meeting at the end of the second is no join",
     {F4, {1, 1}, {100, 200}, F4, {5, 5}, {100, 200}, End}, {"A", "B", EndText},
     {F4, {1, 1}, {100, 200}, F4, {5, 5}, {100, 200}, End}, {"A", "B", EndText}},
    {"a chain of three becomes one",
     {F4, {1, 1}, {2, 2}, F4, {2, 2}, {3, 3}, F4, {3, 3}, {4, 4}, F5, {9, 9}, End},
     {"A", "B", "C", "D", EndText}, {F4, {1, 1}, {2, 2}, {3, 3}, {4, 4}, F5, {9, 9}, End},
     {"C", "D", EndText}},
    {"points before the first FeatureStart are never joined",
     {{1, 1}, {0, 0}, {1, 1}, {2, 2}, End}, {"A", EndText},
     {{1, 1}, {0, 0}, {1, 1}, {2, 2}, End}, {"A", EndText}},
    {"the last Feature is not joined to the EndMarker", {F4, {1, 1}, End}, {"A", EndText},
     {F4, {1, 1}, End}, {"A", EndText}},
};

class Join : public testing::TestWithParam<JoinCase> {};

TEST_P(Join, MergesTouchingFeaturesOfOneColour) {
  const JoinCase& c = GetParam();
  for (bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "one by one" : "compacting");
    EditingFixture f;
    f.setSlots(c.slots, c.names);
    const int joins = oneByOne ? reference::join(f.editor->document)
                               : joinTouchingFeatures(f.editor->document, nullptr, nullptr).joins;
    EXPECT_EQ(f.slots(), c.expected);
    EXPECT_EQ(f.names(), c.expectedNames);
    // Each join removes two slots, so half the shrinkage is the number of joins.
    EXPECT_EQ(joins, static_cast<int>(c.slots.size() - c.expected.size()) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Join, testing::ValuesIn(JoinCases),
                         caseName<JoinCase>);

TEST(JoinCommand, ShowsTheCountAndEndsWithTheLongTaskTones) {
  EditingFixture f;
  f.setSlots({F4, {1, 1}, {100, 200}, F4, {100, 200}, {5, 5}, End}, {"A", "B", EndText});
  f.editor->state.screen.displayFrozen = true;  // the closing redraw would clear row 41
  joinLines(*f.editor);
  EXPECT_EQ(visibleTextRow(f.platform->display, 41), "Lines joined:  1");
  ASSERT_EQ(f.platform->tone.played.size(), 3u);
  EXPECT_EQ(f.platform->tone.played[0].frequency, 800);
  // Unlike scrunching, which counts one change in the test above, joining leaves the modified
  // counter at 0.
  EXPECT_EQ(f.editor->state.modifiedCount, 0);
}

TEST(WholeMapPasses, ScrunchAndJoinEqualOneByOneOnRandomMaps) {
  struct Size {
    int slots, maxPoints, spread;
  };
  const Size sizes[] = {{12, 4, 60}, {60, 8, 60}, {300, 14, 200}, {MaxPointSlots, 18, 400}};
  for (const Size& size : sizes) {
    // The three smaller sizes run 150 seeds each and the full-size map runs one, which makes 451
    // maps.
    const std::uint32_t seeds = size.slots == MaxPointSlots ? 1 : 150;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE(std::to_string(size.slots) + " slots, seed " + std::to_string(seed));
      EditingFixture fast, slow;
      for (EditingFixture* f : {&fast, &slow}) {
        reference::randomMap(f->editor->document, seed, size.slots, size.maxPoints, size.spread);
      }
      int fastRun = 0, slowRun = 0;
      EXPECT_EQ(scrunchList(*fast.editor, 1.2f, fastRun),
                reference::scrunch(*slow.editor, 1.2f, slowRun));
      // The carried count must match as well as the list, since a difference would only show in a
      // later run.
      EXPECT_EQ(fastRun, slowRun);
      ASSERT_EQ(fast.slots(), slow.slots());
      // The same seed builds the same map again in both fixtures, so joining is compared on the
      // unscrunched map and not on what the scrunch left.
      for (EditingFixture* f : {&fast, &slow}) {
        reference::randomMap(f->editor->document, seed, size.slots, size.maxPoints, size.spread);
      }
      EXPECT_EQ(joinTouchingFeatures(fast.editor->document, nullptr, nullptr).joins,
                reference::join(slow.editor->document));
      ASSERT_EQ(fast.slots(), slow.slots());
      ASSERT_EQ(fast.names(), slow.names());
    }
  }
}

}  // namespace
