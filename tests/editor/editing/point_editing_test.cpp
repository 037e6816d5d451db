/*
 * Runs the point and Feature editing commands on small hand-written maps and compares the slot
 * list, names, selection and modified counter afterwards. A map is a flat list counted from 1: a
 * slot with x = 0 starts a Feature and holds its colour in y, slots with another x are its points,
 * and an EndMarker closes the list. Names run in step with the Features, usually with the end text
 * as one extra last entry. One table with a shared test body covers edits that are judged by the
 * resulting list; the separate tests cover refusals, full stores, screen output and repeated
 * deletes.
 */
#include "editor/editing/point_editing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "editing_fixture.h"
#include "editor/core/map_drawing.h"
#include "editor/core/status_lines.h"
#include "platform/display.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Globals in one file are initialised from top to bottom, so this string and the two lists below
// must stay above EditCases, which copies them while it is being built.
const std::string EndText = "Labels begin here";

// Two Features: A (colour 4) with one point, B (colour 7) with two.
const std::vector<Slot> TwoFeatures = {{0, 4}, {10, 10}, {0, 7}, {30, 30}, {40, 40}, {0, 0}};
// The end text takes a name entry of its own, so two Features give three names.
const std::vector<std::string> TwoNames = {"A", "B", EndText};

struct EditCase {
  const char* name;
  std::vector<Slot> slots;
  std::vector<std::string> names;
  int currentPoint;
  int currentFeature;
  Slot cursor;          // screen position; the view maps screen (320, 175) to map pixel (100, 100)
  std::string answers;  // typed answers
  // A row can name a command directly or wrap it in a lambda that first adjusts the editor, for
  // example its scale.
  std::function<void(Editor&)> edit;
  std::vector<Slot> expectedSlots;
  std::vector<std::string> expectedNames;
  int expectedPoint;
  int expectedFeature;
  // The expected rise of modifiedCount from 0. It is not simply one per command:
  // ReferenceMarkerAtDoubleZoom expects 6, one for each point it adds, and the kill rows expect 0.
  int expectedModified;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// At the usual scale of 1 a cursor at screen (340, 190) is 20 right of and 15 below the centre, so
// it gives map pixel (120, 115). Screen column 220 gives X = 0, which would read as a marker, so
// adding or moving a point there is refused. Deleting from a two-point Feature removes its three
// slots and its name and counts 3 changes, while deleting the only point of a Feature leaves its
// FeatureStart and name in place and selects the next Feature's first point.
const EditCase EditCases[] = {
    {"NewFeatureOnNewMap", {{0, 0}}, {EndText}, 0, 0, {330, 180}, "road\n4\n",
     [](Editor& e) {
       e.state.turn.lastCommand = "N";
       newFeature(e);
     },
     {{0, 4}, {110, 105}, {0, 0}}, {"ROAD", EndText}, 2, 1, 1},
    {"AddAfterLastPointExtendsFeature", {{0, 4}, {10, 10}, {20, 20}, {0, 7}, {30, 30}, {0, 0}},
     {"A", "B", EndText}, 3, 1, {340, 190}, "", addPointAfterCurrent,
     {{0, 4}, {10, 10}, {20, 20}, {120, 115}, {0, 7}, {30, 30}, {0, 0}}, {"A", "B", EndText}, 4,
     1, 1},
    {"AddOnOriginColumnRefused", TwoFeatures, TwoNames, 4, 2, {220, 190}, "",
     addPointAfterCurrent, TwoFeatures, TwoNames, 4, 2, 0},
    {"AddFarOffTheMapRefused", TwoFeatures, TwoNames, 4, 2, {320, 175}, "",
     [](Editor& e) {
       e.view.horizontalScale = 0.0001f;
       // At this scale the 80 screen pixels right of the centre become 80 / 0.0001 = 800,000 map
       // pixels, and the point is refused.
       e.cursor.shownX = 400;
       addPointAfterCurrent(e);
     },
     TwoFeatures, TwoNames, 4, 2, 0},
    {"MovePoint", TwoFeatures, TwoNames, 4, 2, {330, 185}, "", movePointToCursor,
     {{0, 4}, {10, 10}, {0, 7}, {110, 110}, {40, 40}, {0, 0}}, TwoNames, 4, 2, 1},
    {"MoveOntoOriginColumnRefused", TwoFeatures, TwoNames, 4, 2, {220, 185}, "",
     movePointToCursor, TwoFeatures, TwoNames, 4, 2, 0},
    // With no MapPoint current (a new map), the EndMarker must stay a marker.
    {"MoveWithNoPointRefused", {{0, 0}}, {EndText}, 1, 0, {330, 185}, "", movePointToCursor,
     {{0, 0}}, {EndText}, 1, 0, 0},
    {"DeleteWithNoPointRefused", {{0, 0}}, {EndText}, 1, 0, {0, 0}, "", deleteCurrentPoint,
     {{0, 0}}, {EndText}, 1, 0, 0},
    {"DeleteInTwoPointFeatureRemovesIt", TwoFeatures, TwoNames, 5, 2, {0, 0}, "",
     deleteCurrentPoint, {{0, 4}, {10, 10}, {0, 0}}, {"A", EndText}, 2, 1, 3},
    {"DeleteOfOnePointFeatureLeavesItEmpty", TwoFeatures, TwoNames, 2, 1, {0, 0}, "",
     deleteCurrentPoint, {{0, 4}, {0, 7}, {30, 30}, {40, 40}, {0, 0}}, TwoNames, 3, 2, 1},
    {"DeleteMiddlePoint", {{0, 4}, {10, 10}, {20, 20}, {30, 30}, {0, 0}}, {"A", EndText}, 3, 1,
     {0, 0}, "", deleteCurrentPoint, {{0, 4}, {10, 10}, {30, 30}, {0, 0}}, {"A", EndText}, 3, 1,
     1},
    {"DeleteLastPointOfMapStaysInList", {{0, 4}, {10, 10}, {20, 20}, {30, 30}, {0, 0}},
     {"A", EndText}, 4, 1, {0, 0}, "", deleteCurrentPoint, {{0, 4}, {10, 10}, {20, 20}, {0, 0}},
     {"A", EndText}, 3, 1, 1},
    {"KillLastFeature", TwoFeatures, TwoNames, 4, 2, {0, 0}, "", killFeature,
     {{0, 4}, {10, 10}, {0, 0}}, {"A", EndText}, 2, 1, 0},
    {"KillFirstFeature", TwoFeatures, TwoNames, 2, 1, {0, 0}, "", killFeature,
     {{0, 7}, {30, 30}, {40, 40}, {0, 0}}, {"B", EndText}, 2, 1, 0},
    {"ChangeColour", TwoFeatures, TwoNames, 5, 2, {0, 0}, "12\n", changeFeatureColour,
     {{0, 4}, {10, 10}, {0, 12}, {30, 30}, {40, 40}, {0, 0}}, TwoNames, 5, 2, 1},
    // The answer is read at 32-bit width, then rounded to a whole colour (halves to even).
    {"ChangeColourRoundsHalfToEven", TwoFeatures, TwoNames, 5, 2, {0, 0}, "4.5\n",
     changeFeatureColour, {{0, 4}, {10, 10}, {0, 4}, {30, 30}, {40, 40}, {0, 0}}, TwoNames, 5, 2,
     1},
    {"ChangeColourReadAtFloatWidth", TwoFeatures, TwoNames, 5, 2, {0, 0}, "15.00000001\n",
     changeFeatureColour, {{0, 4}, {10, 10}, {0, 15}, {30, 30}, {40, 40}, {0, 0}}, TwoNames, 5, 2,
     1},
    // A converter map names only its Features (no end text): the new name goes to the new Feature.
    {"NewFeatureOnConverterMap", {{0, 4}, {10, 10}, {0, -1}}, {"A"}, 2, 1, {330, 180},
     "road\n7\n",
     [](Editor& e) {
       e.state.turn.lastCommand = "N";
       // The new FeatureStart takes over slot 3, where the converter's closing {0, -1} stood, and
       // the list then ends in an ordinary {0, 0}.
       newFeature(e);
     },
     {{0, 4}, {10, 10}, {0, 7}, {110, 105}, {0, 0}}, {"A", "ROAD"}, 4, 2, 1},
    {"NewFeatureOnMapWithoutNames", {{0, -1}}, {}, 0, 0, {330, 180}, "road\n7\n",
     [](Editor& e) {
       e.state.turn.lastCommand = "N";
       // ROAD becomes the only name, with no end text added. This differs from a map without any
       // slots, tested further down, which does gain an empty end text.
       newFeature(e);
     },
     {{0, 7}, {110, 105}, {0, 0}}, {"ROAD"}, 2, 1, 1},
    {"ReferenceMarkerAtDoubleZoom", {{0, 0}}, {EndText}, 0, 0, {300, 200}, "",
     [](Editor& e) {
       // Two screen pixels per map pixel: the box is 5 x 3 map pixels, halves going to even.
       e.view.horizontalScale = 2;
       e.view.verticalScale = 2;
       // Column 300 is 20 screen pixels left of the centre, which is 10 map pixels, so X is 90.
       // Row 200 is 25 below it, which is 12.5 map pixels, and 112.5 rounds to 112; three higher
       // is 109.5, which rounds to 110.
       addReferenceMarker(e);
     },
     {{0, 14}, {90, 112}, {90, 110}, {95, 110}, {95, 112}, {90, 112}, {90, 110}, {0, 0}},
     {"Ref Point", EndText}, 7, 1, 6},
    {"HotkeyWithoutDigitizer", TwoFeatures, TwoNames, 4, 2, {330, 185}, "",
     [](Editor& e) {
       hotkeyFeature(e, 4, "Red Rd");
       // The table has no column for the current colour, so it is checked inside the edit. Without
       // a digitizer the hotkey selects the colour and leaves the list, the names and the selected
       // point as they were.
       EXPECT_EQ(e.state.selection.currentColour, 4);
     }, TwoFeatures, TwoNames, 4, 2, 0},
};

class EditCaseTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditCaseTest, GivesTheExpectedListNamesAndCounters) {
  const EditCase& c = GetParam();
  EditingFixture f;
  f.setSlots(c.slots, c.names);
  f.editor->state.selection.currentPoint = c.currentPoint;
  f.editor->state.selection.currentFeature = c.currentFeature;
  f.placeCursor(static_cast<float>(c.cursor.x), static_cast<float>(c.cursor.y));
  // The answers have to be queued before the edit runs, because the command reads them while it is
  // working.
  f.type(c.answers);
  c.edit(*f.editor);
  EXPECT_EQ(f.slots(), c.expectedSlots);
  EXPECT_EQ(f.names(), c.expectedNames);
  EXPECT_EQ(f.editor->state.selection.currentPoint, c.expectedPoint);
  EXPECT_EQ(f.editor->state.selection.currentFeature, c.expectedFeature);
  EXPECT_EQ(f.editor->state.modifiedCount, c.expectedModified);
}

INSTANTIATE_TEST_SUITE_P(PointEditing, EditCaseTest, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<EditCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(PointEditing, OriginColumnBeepsAndPrintsTheRefusal) {
  EditingFixture f;
  f.setSlots(TwoFeatures, TwoNames);
  f.editor->state.selection.currentPoint = 4;
  // The refusal goes by the rounded map X, so a cursor slightly off the origin column is turned
  // down as well.
  f.placeCursor(220.4f, 190);  // X = 0.4 rounds to 0
  addPointAfterCurrent(*f.editor);
  EXPECT_EQ(f.beeps(), 1);
  EXPECT_THAT(visibleText(f.platform->display), HasSubstr("X=0!!!"));
  EXPECT_EQ(f.editor->document.pointCount, 6);
}

// Every colour answer outside 1 to 15 leaves the map as it was, for a new Feature and a recolour.
TEST(PointEditing, RejectedColourAnswersChangeNothing) {
  // 15.5 is rounded before the range check: half to even gives 16, which is out of range. Compare
  // 4.5 in the table above, which rounds to 4 and is accepted.
  const char* answers[] = {"0\n", "16\n", "RED\n", "\n", "-3\n", "15.5\n"};
  for (const char* answer : answers) {
    for (bool recolour : {false, true}) {
      SCOPED_TRACE(testing::Message() << "answer " << answer << (recolour ? " recolour" : " new"));
      EditingFixture f;
      f.setSlots(TwoFeatures, TwoNames);
      f.editor->state.selection.currentPoint = 4;
      f.editor->state.selection.currentFeature = 2;
      f.placeCursor(330, 185);
      if (recolour) {
        f.type(answer);
        changeFeatureColour(*f.editor);
      } else {
        // A new Feature asks for its name before its colour, so a valid name must come first for
        // the rejected colour to be reached. The name list must then still be unchanged.
        f.type(std::string("ROAD\n") + answer);
        newFeature(*f.editor);
      }
      EXPECT_EQ(f.slots(), TwoFeatures);
      EXPECT_EQ(f.names(), TwoNames);
      EXPECT_EQ(f.editor->state.modifiedCount, 0);
    }
  }
}

TEST(PointEditing, ColourQuestionShowsNumberedChips) {
  EditingFixture f;
  f.type("7\n");
  // The result is false for an accepted answer, so callers must not read it as success; the chosen
  // colour is left in currentColour.
  EXPECT_FALSE(chooseColour(*f.editor));
  EXPECT_EQ(f.editor->state.selection.currentColour, 7);
  // Chip c spans x 40(c-1)+16 .. 40c on rows 335..349; its number stands in the five columns before.
  const Display& display = f.platform->display;
  EXPECT_EQ(pixelAt(display, 16, 340), 1);
  EXPECT_EQ(pixelAt(display, 40 * 14 + 20, 349), 15);
  // Pixel 368 lies between chip 9, which ends at 360, and chip 10, which starts at 376, so the
  // background must show there.
  EXPECT_EQ(pixelAt(display, 40 * 9 + 8, 349), 0);
}

// An empty name ends the command before it touches the map: the lone EndMarker and the end text
// are still the only entries.
TEST(PointEditing, EmptyFeatureNameChangesNothing) {
  EditingFixture f;
  f.setSlots({{0, 0}}, {EndText});
  f.placeCursor(330, 185);
  f.type("\n");
  newFeature(*f.editor);
  EXPECT_EQ(f.editor->document.pointCount, 1);
  EXPECT_EQ(f.editor->document.featureNameCount, 1);
}

TEST(PointEditing, AMapOfHeaderLinesOnlyTakesANewFeature) {
  // A file with no point records loads with no slot at all; a Feature still begins, with an
  // EndMarker and an empty end text of its own.
  EditingFixture f;
  f.setSlots({}, {});
  f.placeCursor(330, 185);
  f.type("road\n4\n");
  newFeature(*f.editor);
  // The cursor at screen (330, 185) is 10 right of and 10 below the centre, hence the point (110,
  // 110).
  EXPECT_EQ(f.slots(), (std::vector<Slot>{{0, 4}, {110, 110}, {0, 0}}));
  EXPECT_EQ(f.names(), (std::vector<std::string>{"ROAD", ""}));
  EXPECT_EQ(f.editor->state.selection.currentPoint, 2);
}

TEST(PointEditing, FullStoresRefuseWithABeep) {
  EditingFixture f;
  f.setSlots(TwoFeatures, TwoNames);
  MapDocument& document = f.editor->document;
  // With slots counted from 1, this is the entry just before the closing one; a non-zero x makes
  // it a point, so the full list does not seem to end in a marker there.
  document.x[MaxPointSlots - 1] = 50;
  document.pointCount = MaxPointSlots;
  f.editor->state.selection.currentPoint = 4;
  f.placeCursor(330, 185);
  addPointAfterCurrent(*f.editor);
  EXPECT_EQ(document.pointCount, MaxPointSlots);
  // A full slot list must be noticed before the name is stored, otherwise the name list would run
  // ahead of the Features.
  EXPECT_FALSE(beginFeature(*f.editor, "X", {5, 5}));
  EXPECT_EQ(document.featureNameCount, 3);

  // The short list is put back so that only the name store is full now. The marker's slots would
  // fit, but without room for its name none of them may be written.
  f.setSlots(TwoFeatures, TwoNames);
  document.featureNameCount = MaxFeatureNames;
  f.editor->state.selection.currentColour = 14;
  addReferenceMarker(*f.editor);
  EXPECT_EQ(document.pointCount, 6);
  EXPECT_EQ(document.featureNameCount, MaxFeatureNames);
  // One beep for each refused call: the point, the Feature and the reference marker. Putting the
  // slots back in between does not reset the count.
  EXPECT_EQ(f.beeps(), 3);
  EXPECT_EQ(f.editor->state.modifiedCount, 0);
}

// Beginning a Feature reuses the EndMarker and moves the end text up one entry.
TEST(PointEditing, BeginFeatureLeavesTheFirstSlotForTheCaller) {
  EditingFixture f;
  f.setSlots({{0, 4}, {10, 10}, {0, 0}}, {"A", EndText});
  // beginFeature takes the colour from the selection and not from an argument, so it has to be set
  // before the call.
  f.editor->state.selection.currentColour = 11;
  ASSERT_TRUE(beginFeature(*f.editor, "WATER", {25, 26}));
  EXPECT_EQ(f.slots(), (std::vector<Slot>{{0, 4}, {10, 10}, {0, 11}, {25, 26}, {0, 0}}));
  EXPECT_EQ(f.names(), (std::vector<std::string>{"A", "WATER", EndText}));
  EXPECT_EQ(f.editor->state.selection.currentPoint, 4);
  EXPECT_EQ(f.editor->state.selection.currentFeature, 2);
  // beginFeature leaves the counter alone, although the new-Feature rows above end with a count of
  // 1. A caller that wants the change counted must raise it itself.
  EXPECT_EQ(f.editor->state.modifiedCount, 0);
}

// Deleting every point in turn never leaves the current point off the list.
TEST(PointEditing, DeletingTheLastFeatureLeavesNoRemovedPointOnTheInspectorRow) {
  EditingFixture f;
  f.setSlots({{0, 4}, {110, 120}, {130, 140}, {0, 0}}, {"A", EndText});
  f.editor->state.selection.currentPoint = 2;
  f.editor->state.selection.currentFeature = 1;
  showPointInspector(*f.editor);
  // Screen rows are counted from 1, so row 41 starts at cell 40 * TextColumns. The lambda looks up
  // the active page at each call and so sees what the delete has just drawn.
  const auto row41 = [&f]() {
    const Page& page = f.platform->display.pages[f.platform->display.activePage];
    return std::string(page.cells.begin() + 40 * TextColumns, page.cells.begin() + 41 * TextColumns);
  };
  // The X of the point has to be on the row first, or the check after the delete would pass
  // without proving anything.
  ASSERT_THAT(row41(), HasSubstr("110"));
  deleteCurrentPoint(*f.editor);
  EXPECT_EQ(f.slots(), (std::vector<Slot>{{0, 0}}));
  EXPECT_THAT(row41(), Not(HasSubstr("110"))) << row41();
}

TEST(PointEditing, RepeatedDeletesKeepTheCurrentPointOnAMapPoint) {
  EditingFixture f;
  f.setSlots({{0, 4}, {10, 10}, {20, 20}, {0, 7}, {30, 30}, {40, 40}, {50, 50}, {0, 0}},
             {"A", "B", EndText});
  f.editor->state.selection.currentPoint = 6;
  f.editor->state.selection.currentFeature = 2;
  // The list shrinks from 8 slots to 7, 4 and 1. The first delete takes one point out of a
  // three-point Feature; after that each Feature is down to two points and goes as a whole, three
  // slots at a time.
  while (f.editor->document.pointCount > 1) {
    const int before = f.editor->document.pointCount;
    deleteCurrentPoint(*f.editor);
    // A refused delete leaves the count unchanged, and without this exit the loop would never end.
    if (f.editor->document.pointCount == before) break;
    const int point = f.editor->state.selection.currentPoint;
    const MapDocument& document = f.editor->document;
    bool anyPoint = false;
    // Slot 1 holds a FeatureStart here, so the search for a remaining point starts at 2. With no
    // point left there is nothing valid to select, and the checks below are skipped.
    for (int k = 2; k < document.pointCount; ++k) anyPoint |= document.x[k] != 0;
    if (anyPoint) {
      ASSERT_GE(point, 2);
      ASSERT_LE(point, document.pointCount - 1);
      ASSERT_NE(document.x[point], 0);
      EXPECT_EQ(f.editor->state.selection.currentFeature, featureOf(document, point));
    }
  }
  EXPECT_EQ(f.names().back(), EndText);
}

}  // namespace
