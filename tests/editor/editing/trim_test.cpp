/*
 * Checks that trimming a map to its range box and folding stub Features change the list of slots
 * and the list of names in step. Tables of before and after lists go through two versions of each
 * pass, one that compacts in a single run and a slow one that removes slot by slot, and both must
 * give the expected result. Random maps then compare the two versions directly, with the slow one
 * as the yardstick. The last tests run the whole commands with typed answers and look at counters,
 * view, page text and pixels. The header must be set before mapRangeBox works out the box from it.
 */
#include "editor/editing/trim.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "case_names.h"
#include "editing_fixture.h"
#include "editor/core/map_drawing.h"
#include "one_by_one_references.h"
#include "support/file_bytes.h"

namespace {

using ::testing::HasSubstr;

// The EndMarker owns an entry in the name list as well, and this text stands for it, so a map with
// two Features carries three names.
const std::string EndText = "Labels begin here";
// A slot whose first number is 0 is a mark, not a point: {0, 4} starts a Feature in colour 4, and
// {0, 0} in the last slot ends the list. Anywhere earlier {0, 0} is a FeatureStart of colour 0.
constexpr Slot End = {0, 0};
constexpr Slot F4 = {0, 4};
constexpr Slot F5 = {0, 5};
constexpr Slot F2 = {0, 2};

// Origin 41 N 81 W, 60 pixels per degree, centre 40 N 80 W, range 10 miles: the map centre is
// the map pixel (60, 60) and the point box runs over X 42..78 and Y 50..70.
void setTrimHeader(MapHeader& header) {
  header.originLat = 41;
  // Longitudes count positive to the west, so the centre's X is (81 - 80) * 60 = 60, and X grows
  // as the longitude number falls.
  header.originLon = 81;
  header.pixelsPerDegree = 60;
  header.mapCentreLat = 40;
  header.mapCentreLon = 80;
  // A range of 10 is 10 / 60 of a degree, which is 10 pixels up and down from Y 60. The box
  // reaches 1.8 times as far sideways, 18 pixels from X 60.
  header.mapRange = 10;
}

// In both lists, before and after, there must be one name for each slot that starts with 0, in the
// same order and with the EndMarker's text last when there is one. A row that breaks this would
// test names against the wrong Features.
struct TrimCase {
  const char* name;
  std::vector<Slot> slots;
  std::vector<std::string> names;
  std::vector<Slot> expectedSlots;
  std::vector<std::string> expectedNames;
};
// gtest finds this by argument lookup when it prints a parameter. Without it a failing row would
// show up as raw bytes instead of its name.
void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }


// The tables below copy these lists, and these lists copy EndText. Globals in one file are built
// from top to bottom, so this order has to stay.
const std::vector<std::string> ThreeNames = {"A", "B", "C", EndText};
const std::vector<std::string> TwoNames = {"A", "B", EndText};

// Many rows end with F2 and three points inside the box. That filler keeps the interesting points
// clear of the end of the list, where points go untested. In the first row X 78 and Y 70 lie on
// the edge and stay, while 79, 71 and 41 are one pixel outside and go, which takes 14 slots down
// to 11.
const TrimCase TrimCases[] = {
    {"on the edge stays, one past it goes",
     {F4, {60, 60}, {78, 60}, {79, 60}, {60, 70}, {60, 71}, {42, 50}, {41, 50}, {60, 60}, F2,
      {60, 60}, {61, 60}, {62, 60}, End},
     TwoNames,
     {F4, {60, 60}, {78, 60}, {60, 70}, {42, 50}, {60, 60}, F2, {60, 60}, {61, 60}, {62, 60},
      End},
     TwoNames},
    {"a Feature wholly outside goes with its name",
     {F4, {60, 60}, {61, 60}, F5, {10, 10}, {11, 10}, {12, 10}, F2, {60, 60}, {61, 60}, {62, 60},
      End},
     ThreeNames, {F4, {60, 60}, {61, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End},
     {"A", "C", EndText}},
    {"a Feature starting outside keeps its first point",
     {F4, {10, 10}, {60, 60}, {61, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End}, TwoNames,
     {F4, {10, 10}, {60, 60}, {61, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End}, TwoNames},
    {"a Feature leaving and coming back keeps its outside first point",
     {F4, {10, 10}, {11, 10}, {60, 60}, {12, 10}, {61, 60}, F2, {60, 60}, {61, 60}, {62, 60},
      End},
     TwoNames, {F4, {10, 10}, {60, 60}, {61, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End},
     TwoNames},
    {"the last three slots are not tested",
     {F4, {60, 60}, {61, 60}, {62, 60}, {10, 10}, {11, 10}, {12, 10}, End}, {"A", EndText},
     {F4, {60, 60}, {61, 60}, {62, 60}, {10, 10}, {11, 10}, {12, 10}, End}, {"A", EndText}},
    {"the skip over a FeatureStart may land in the last three slots",
     {F4, {60, 60}, {61, 60}, F5, {10, 10}, {11, 10}, {12, 10}, End}, TwoNames,
     {F4, {60, 60}, {61, 60}, F5, {10, 10}, {12, 10}, End}, TwoNames},
    {"after a one-point Feature its next FeatureStart is no point",
     {F4, {60, 60}, F5, {10, 10}, {11, 10}, {60, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End},
     ThreeNames,
     {F4, {60, 60}, F5, {10, 10}, {60, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End},
     ThreeNames},
    {"the first point after an empty Feature is not tested",
     {F4, F5, {10, 10}, {11, 10}, {60, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End}, ThreeNames,
     {F4, F5, {10, 10}, {60, 60}, F2, {60, 60}, {61, 60}, {62, 60}, End}, ThreeNames},
    {"a point before the first FeatureStart is tested",
     {{10, 10}, {60, 60}, F4, {60, 60}, {61, 60}, {62, 60}, End}, {"A", EndText},
     {{60, 60}, F4, {60, 60}, {61, 60}, {62, 60}, End}, {"A", EndText}},
    {"a list of three slots: only the point after the first point is tested",
     {F4, {60, 60}, End}, {"A", EndText}, {F4, {60, 60}, End}, {"A", EndText}},
    {"a list of four: the whole Feature goes", {F4, {60, 60}, {10, 10}, End}, {"A", EndText},
     {End}, {EndText}},
    {"a list of one slot", {End}, {EndText}, {End}, {EndText}},
};

class TrimPoints : public testing::TestWithParam<TrimCase> {};

// The compacting pass and the one-by-one removals give the expected list, names and count.
TEST_P(TrimPoints, RemovesTheOutsidePointsItTests) {
  const TrimCase& c = GetParam();
  for (bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "one by one" : "compacting");
    // Both passes change the document in place, so each round needs a new fixture with the slots
    // filled in again.
    EditingFixture f;
    setTrimHeader(f.editor->document.header);
    f.setSlots(c.slots, c.names);
    MapDocument& document = f.editor->document;
    const PixelBox box = mapRangeBox(document.header);
    const int removed =
        oneByOne ? reference::trim(document, box) : trimPointsToBox(document, box).removedSlots;
    EXPECT_EQ(f.slots(), c.expectedSlots);
    EXPECT_EQ(f.names(), c.expectedNames);
    // The count takes in removed FeatureStarts as well as points. When Feature B lies wholly
    // outside, F5 and its three points go, 12 slots become 8 and the result is 4.
    EXPECT_EQ(removed, static_cast<int>(c.slots.size() - c.expectedSlots.size()));
  }
}

// gtest allows only letters, digits and underscores in these names, and the rows are named with
// whole phrases, so the names cannot be handed over as they stand.
INSTANTIATE_TEST_SUITE_P(Cases, TrimPoints, testing::ValuesIn(TrimCases),
                         caseName<TrimCase>);

using ClearCase = TrimCase;

// A stub, meaning a Feature with no point or one, keeps its own FeatureStart and name and swallows
// the next FeatureStart. In the first row F4 is empty, so {0, 7} and name B go, and {1, 1} and {2,
// 2} now belong to A in colour 4. F2 with its single point {3, 3} then swallows {0, 3} and name D.
// A stub directly before the EndMarker has nothing to swallow and stays.
const ClearCase ClearCases[] = {
    {"empty and one-point Features fold into the next",
     {F4, {0, 7}, {1, 1}, {2, 2}, F2, {3, 3}, {0, 3}, {4, 4}, {5, 5}, End},
     {"A", "B", "C", "D", EndText},
     {F4, {1, 1}, {2, 2}, F2, {3, 3}, {4, 4}, {5, 5}, End},
     {"A", "C", EndText}},
    {"colour 0 becomes 15", {{0, 0}, {1, 1}, {2, 2}, End}, {"A", EndText},
     {{0, 15}, {1, 1}, {2, 2}, End}, {"A", EndText}},
    {"nothing to fold", {F4, {1, 1}, {2, 2}, F2, {3, 3}, {4, 4}, End}, {"A", "B", EndText},
     {F4, {1, 1}, {2, 2}, F2, {3, 3}, {4, 4}, End}, {"A", "B", EndText}},
    {"empty and one-point Features before the EndMarker stay",
     {F4, {1, 1}, {2, 2}, F2, {3, 3}, End, }, {"A", "B", EndText},
     {F4, {1, 1}, {2, 2}, F2, {3, 3}, End}, {"A", "B", EndText}},
    {"an empty last Feature stays", {F4, {1, 1}, {2, 2}, F2, End}, {"A", "B", EndText},
     {F4, {1, 1}, {2, 2}, F2, End}, {"A", "B", EndText}},
    {"a one-point Feature takes the FeatureStart of an empty last one",
     {F4, {1, 1}, F2, End}, {"A", "B", EndText}, {F4, {1, 1}, End}, {"A", EndText}},
    {"three FeatureStarts in a row: the second and the one two after go",
     {F4, F5, F2, {0, 6}, {1, 1}, {2, 2}, End}, {"A", "B", "C", "D", EndText},
     {F4, F2, {1, 1}, {2, 2}, End}, {"A", "C", EndText}},
    {"a point in the last slot is no EndMarker", {F4, {1, 1}, F2, {2, 2}}, {"A", "B"},
     {F4, {1, 1}, {2, 2}}, {"A"}},
};

class ClearSinglePoints : public testing::TestWithParam<ClearCase> {};

// No box or header matters here, since folding looks only at the marks and how many points lie
// between them. Each fold takes out exactly one slot and one name, so the drop in list length must
// equal the number of removed FeatureStarts.
TEST_P(ClearSinglePoints, FoldsStubsIntoTheNextFeature) {
  const ClearCase& c = GetParam();
  for (bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "one by one" : "compacting");
    EditingFixture f;
    f.setSlots(c.slots, c.names);
    MapDocument& document = f.editor->document;
    const int removed = oneByOne ? reference::clearSinglePoints(document)
                                 : clearSinglePointsInList(document).removedStarts;
    EXPECT_EQ(f.slots(), c.expectedSlots);
    EXPECT_EQ(f.names(), c.expectedNames);
    EXPECT_EQ(removed, static_cast<int>(c.slots.size() - c.expectedSlots.size()));
  }
}

// ClearCase is another name for TrimCase, so the same naming function and the same PrintTo serve
// both tables.
INSTANTIATE_TEST_SUITE_P(Cases, ClearSinglePoints, testing::ValuesIn(ClearCases),
                         caseName<TrimCase>);

// Small random maps of every shape and one full-size map: one pass equals the slow removals.
TEST(WholeMapPasses, CompactingEqualsOneByOneOnRandomMaps) {
  struct Size {
    int slots, maxPoints, spread;
  };
  const Size sizes[] = {{12, 3, 120}, {40, 6, 120}, {200, 12, 150}};
  for (const Size& size : sizes) {
    // Fixed seeds make a failure repeatable, and the trace gives the size and seed needed to build
    // that one map again. Three sizes with 300 seeds make 900 maps.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE(std::to_string(size.slots) + " slots, seed " + std::to_string(seed));
      EditingFixture fast, slow;
      // Both fixtures get the same seed and limits, so they start from equal maps and a later
      // difference can come only from the two passes.
      for (EditingFixture* f : {&fast, &slow}) {
        setTrimHeader(f->editor->document.header);
        reference::randomMap(f->editor->document, seed, size.slots, size.maxPoints, size.spread);
      }
      MapDocument& a = fast.editor->document;
      MapDocument& b = slow.editor->document;
      EXPECT_EQ(trimPointsToBox(a, mapRangeBox(a.header)).removedSlots,
                reference::trim(b, mapRangeBox(b.header)));
      // A fatal check, because once the lists differ the remaining seeds would only bury the first
      // useful message.
      ASSERT_EQ(fast.slots(), slow.slots());
      ASSERT_EQ(fast.names(), slow.names());
      // Trimming has already changed both maps, so they are filled from the seed again and the
      // fold pass meets the stubs of an untrimmed map.
      reference::randomMap(a, seed, size.slots, size.maxPoints, size.spread);
      reference::randomMap(b, seed, size.slots, size.maxPoints, size.spread);
      EXPECT_EQ(clearSinglePointsInList(a).removedStarts, reference::clearSinglePoints(b));
      ASSERT_EQ(fast.slots(), slow.slots());
      ASSERT_EQ(fast.names(), slow.names());
    }
  }
}

TEST(WholeMapPasses, CompactingEqualsOneByOneOnAFullMap) {
  EditingFixture fast, slow;
  for (EditingFixture* f : {&fast, &slow}) {
    setTrimHeader(f->editor->document.header);
    reference::randomMap(f->editor->document, 7, MaxPointSlots, 18, 130);
  }
  MapDocument& a = fast.editor->document;
  MapDocument& b = slow.editor->document;
  // Guards the test itself: if the generator stopped early, this would no longer be a map near the
  // size limit.
  ASSERT_GT(a.pointCount, MaxPointSlots - 20);
  const int removed = trimPointsToBox(a, mapRangeBox(a.header)).removedSlots;
  // Shows that the box really cuts into this map. With little to remove, two passes that did
  // nothing would agree as well.
  EXPECT_GT(removed, 1000);
  EXPECT_EQ(removed, reference::trim(b, mapRangeBox(b.header)));
  EXPECT_EQ(fast.slots(), slow.slots());
  EXPECT_EQ(fast.names(), slow.names());
  // The map is not filled again here, so folding runs on the trimmed list, the way the two passes
  // would follow each other on a real map.
  EXPECT_EQ(clearSinglePointsInList(a).removedStarts, reference::clearSinglePoints(b));
  EXPECT_EQ(fast.slots(), slow.slots());
  EXPECT_EQ(fast.names(), slow.names());
}

// Labels: the box is mapRange / 60 degrees high and as wide on the ground, narrower than the
// point box at 40 N (whose half width is 0.3 degrees of longitude here).
TEST(TrimLabels, RemovesLabelsOutsideTheNarrowerBox) {
  struct LabelRow {
    const char* text;
    float lat, lon;
    bool stays;
  };
  // Half the height is 10 / 60 = 0.167 degrees, so 40.17 is just outside and 39.9 is inside. The
  // same ground distance at 40 N is 0.167 / cos 40 = about 0.218 degrees of longitude, so 79.8
  // stays at 0.2 away and 79.75 goes at 0.25, although the point box would still hold it.
  const LabelRow rows[] = {
      {"CENTRE", 40, 80, true},
      {"INSIDE EAST", 40, 79.8f, true},
      {"INSIDE POINT BOX ONLY", 40, 79.75f, false},
      {"WEST", 40, 80.25f, false},
      {"NORTH", 40.17f, 80, false},
      {"SOUTH", 39.9f, 80, true},
  };
  EditingFixture f;
  MapDocument& document = f.editor->document;
  setTrimHeader(document.header);
  for (const LabelRow& row : rows) {
    // Labels are numbered from 1, so the count is raised first and then serves as the index of the
    // new label.
    const int k = ++document.labelCount;
    document.labelText[k] = row.text;
    document.labelLat[k] = row.lat;
    document.labelLon[k] = row.lon;
  }
  EXPECT_EQ(trimLabelsToRange(document), 3);
  std::vector<std::string> kept;
  for (int k = 1; k <= document.labelCount; ++k) kept.push_back(document.labelText[k]);
  EXPECT_EQ(kept, (std::vector<std::string>{"CENTRE", "INSIDE EAST", "SOUTH"}));
}

// The whole command: the question, the view on the map centre, the counts and the dots.
TEST(TrimCommand, OnlyYesTrimsAndTheViewGoesToTheMapCentre) {
  struct AnswerRow {
    const char* answer;
    bool trims;
  };
  // Only a single Y in either case means yes. Enter alone counts as no, and so does YES, because
  // the whole answer is compared.
  const AnswerRow rows[] = {{"Y\n", true}, {"y\n", true}, {"N\n", false}, {"n\n", false},
                            {"NO\n", false}, {"\n", false}, {"YES\n", false}};
  for (const AnswerRow& row : rows) {
    SCOPED_TRACE(row.answer);
    EditingFixture f;
    MapDocument& document = f.editor->document;
    setTrimHeader(document.header);
    const std::vector<Slot> slots = {F4, {60, 60}, {61, 60}, F5, {10, 10}, {11, 10}, {12, 10},
                                     F2, {60, 60}, {61, 60}, {62, 60}, End};
    f.setSlots(slots, ThreeNames);
    for (int k = 1; k <= 5; ++k) {
      document.labelText[k] = "FAR" + std::to_string(k);
      document.labelLat[k] = 45;
      document.labelLon[k] = 80;
    }
    document.labelCount = 5;
    // Starts the view away from latitude 40, so that the check below proves a move. The view goes
    // to the map centre even when the answer is no.
    f.editor->view.centreLat = 30;
    f.type(row.answer);
    trimToMapRange(*f.editor);
    EXPECT_EQ(f.editor->view.centreLat, 40);
    EXPECT_EQ(f.editor->view.centreLon, 80);
    // F5 and its three outside points go, 12 - 4 = 8, and its name goes with them. The five labels
    // at 45 N go too but add nothing to modifiedCount, which stays at the 4 removed slots.
    EXPECT_EQ(document.pointCount, row.trims ? 8 : 12);
    EXPECT_EQ(document.labelCount, row.trims ? 0 : 5);
    EXPECT_EQ(f.editor->state.modifiedCount, row.trims ? 4 : 0);
    EXPECT_EQ(document.featureNameCount, row.trims ? 3 : 4);
  }
}

TEST(TrimCommand, ShowsItsPageAndQuestion) {
  EditingFixture f;
  setTrimHeader(f.editor->document.header);
  f.setSlots({F4, {60, 60}, {61, 60}, End}, {"A", EndText});
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string shot = testing::TempDir() + "/trim_page_" + std::to_string(getpid()) + ".txt";
  // The text shot is taken while the question waits for its answer, and the N that follows then
  // leaves the map as it was.
  f.type("<Text:" + shot + ">N\n");
  trimToMapRange(*f.editor);
  const std::string page = readFileBytes(shot);
  EXPECT_EQ(page.substr(0, page.find("Are you")),
            "TRIM ALL POINTS AND LABELS OUTSIDE OF MAPRANGE\n\n"
            "This command removes all points and labels outside of the white map border\n"
            "defined with the CHANGE-CENTER and CHANGE-RANGE commands.\n\n\n"
            "To avoid errors near the edge, make the CENTER/RANGE box about 10% larger\n\n"
            "You might consider stopping now and doing a FILES-SAVE before proceeding.\n\n\n\n");
  EXPECT_THAT(page, HasSubstr("Are you ready to proceed? (Y/N) (N)?"));
}

TEST(TrimCommand, PrintsOneDotForEachRemovedLabel) {
  EditingFixture f;
  MapDocument& document = f.editor->document;
  setTrimHeader(document.header);
  // Both points lie inside the box, so the dots on row 41 can come only from the labels.
  f.setSlots({F4, {60, 60}, {61, 60}, End}, {"A", EndText});
  for (int k = 1; k <= 5; ++k) {
    document.labelText[k] = "FAR";
    document.labelLat[k] = 45;
    document.labelLon[k] = 80;
  }
  document.labelCount = 5;
  f.editor->state.screen.displayFrozen = true;  // the closing redraw would clear row 41
  f.type("Y\n");
  trimToMapRange(*f.editor);
  EXPECT_EQ(visibleTextRow(f.platform->display, 41), "Now removing labels..." ".....");
}

TEST(ClearSinglePointsCommand, CountsRemovalsBeepsAndRedrawsOnlyWhenSomethingWent) {
  struct Row {
    const char* name;
    std::vector<Slot> slots;
    int modified;
    int beeps;
  };
  // In the first row the empty F4 swallows F5 and the one-point F2 swallows the second F4, two
  // removals but a single beep. In the second row colour 0 is only changed to another colour,
  // which counts as no modification.
  const Row rows[] = {
      {"folds", {F4, F5, {1, 1}, {2, 2}, F2, {3, 3}, F4, {4, 4}, {5, 5}, End}, 2, 1},
      {"only recolours", {{0, 0}, {1, 1}, {2, 2}, End}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditingFixture f;
    f.setSlots(row.slots, {"A", "B", "C", "D", EndText});
    // A stray pixel that belongs to no map line. A redraw wipes it, so its survival shows that the
    // screen was left alone.
    plotPoint(f.platform->display, 600, 250, 13);
    clearSinglePoints(*f.editor);
    EXPECT_EQ(f.editor->state.modifiedCount, row.modified);
    EXPECT_EQ(f.beeps(), row.beeps);
    EXPECT_EQ(pixelAt(f.platform->display, 600, 250) != 13, row.beeps > 0);
  }
}

}  // namespace
