/*
 * Drives label picking, adding, killing, moving and range changes by calling the commands directly
 * on an EditingFixture. A test fills the document, sets the view, cursor or selection, queues keys
 * if the command asks questions, runs it and reads back the document, the editor state and
 * sometimes the simulated display. Labels are counted from 1, so currentLabel 0 means that none is
 * picked and entry 0 of the label arrays is skipped. Adding a label raises modifiedCount by one,
 * while killing, arming a move and changing a show range leave it at 0.
 */
#include "editor/editing/label_editing.h"

#include <ostream>

#include <gtest/gtest.h>

#include "editing_fixture.h"

namespace {

struct PickCase {
  const char* name;
  float range;
  float cursorLat;
  float cursorLon;
  int expectedLabel;
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

// Labels: 1 at (39.0, 76.5); 2 at (39.0004, 76.5004), nearer to the cursors right of it.
const PickCase PickCases[] = {
    {"FirstStoredWinsOverNearer", 8, 39.0005f, 76.5005f, 1},
    {"RangeThousandToleranceIsOneDegree", 1000, 39.9f, 77.4f, 1},
    {"RangeThousandOutsideOneDegree", 1000, 40.1f, 76.5f, 0},
    {"RangeOneToleranceIsAThousandth", 1, 39.0011f, 76.5011f, 2},
    {"RangeOneOutsideBoth", 1, 39.0016f, 76.5f, 0},
    {"SquareNotCircle", 8, 39.0075f, 76.5075f, 1},
};

class PickTest : public testing::TestWithParam<PickCase> {};

// The tolerance is view range / 1000 degrees, applied to latitude and longitude separately, and
// the first stored label inside it wins. At range 1 it is 0.001: the cursor at (39.0011, 76.5011)
// is 0.0011 off label 1 but 0.0007 off label 2, so 2 is picked. At range 8 an offset of 0.0075 on
// both axes is about 0.0106 along the diagonal, more than 0.008, yet label 1 is still picked.
TEST_P(PickTest, PicksTheFirstLabelInsideTheSquare) {
  const PickCase& c = GetParam();
  EditingFixture f;
  // A show range of 8192 is above every view range in the table, so neither label is hidden and
  // only the distance decides.
  setLabels(f.editor->document, {{"Towson", 39.0f, 76.5f, 8192}, {"Parkville", 39.0004f, 76.5004f, 8192}});
  f.editor->view.range = c.range;
  f.editor->cursor.cursorLat = c.cursorLat;
  f.editor->cursor.cursorLon = c.cursorLon;
  pickLabelAtCursor(*f.editor);
  EXPECT_EQ(f.editor->state.selection.currentLabel, c.expectedLabel);
  if (c.expectedLabel != 0) {
    // The cursor jumps onto the picked label.
    EXPECT_EQ(f.editor->cursor.cursorLat, f.editor->document.labelLat[c.expectedLabel]);
    EXPECT_EQ(f.editor->cursor.cursorLon, f.editor->document.labelLon[c.expectedLabel]);
  } else {
    EXPECT_EQ(f.editor->cursor.cursorLat, c.cursorLat);
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, PickTest, testing::ValuesIn(PickCases),
                         [](const testing::TestParamInfo<PickCase>& row) {
                           // GoogleTest allows only letters, digits and underscores here and needs
                           // each name to be unique within the suite, so new rows must keep to
                           // that.
                           return std::string(row.param.name);
                         });

TEST(Labels, PickingAHiddenLabelShowsAllLabels) {
  EditingFixture f;
  // Show range 4 is below the view range of 16, so the label is hidden, yet it can still be
  // picked; the pick then turns lastCommand from "L" into "S".
  setLabels(f.editor->document, {{"Small", 39.0f, 76.5f, 4}});
  f.editor->view.range = 16;
  f.editor->cursor.cursorLat = 39.0f;
  f.editor->cursor.cursorLon = 76.5f;
  f.editor->view.centreLat = 39.0f;  // the label at the screen centre
  f.editor->view.centreLon = 76.5f;
  f.editor->state.turn.lastCommand = "L";
  pickLabelAtCursor(*f.editor);
  EXPECT_EQ(f.editor->state.selection.currentLabel, 1);
  EXPECT_EQ(f.editor->state.turn.lastCommand, "S");
  EXPECT_EQ(pixelAt(f.platform->display, 330, 175), 13);  // the magenta ring, radius 10

  // The first pick overwrote lastCommand, so it is set again. At view range 4 the label's show
  // range is just reached, it counts as shown, and the pick must leave the command alone.
  f.editor->state.turn.lastCommand = "L";
  f.editor->view.range = 4;
  pickLabelAtCursor(*f.editor);
  EXPECT_EQ(f.editor->state.turn.lastCommand, "L");
}

struct AddCase {
  const char* name;
  // The label text comes first and then the show range, each ended by a newline. A refused text
  // needs one more answer, as in CommaAskedAgain, where "Bel Air, MD" is turned down and "Bel Air"
  // is stored.
  std::string keys;
  std::string expectedText;
  float expectedShowRange;
};

void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }

const AddCase AddCases[] = {
    {"LowerCaseKeptEmptyRangeIsViewRange", "Fort McHenry\n\n", "Fort McHenry", 16},
    {"RangeAnswerRead", "Dundalk\n32\n", "Dundalk", 32},
    {"RangeNoNumberGivesZero", "Essex\nfar\n", "Essex", 0},
    {"CommaAskedAgain", "Bel Air, MD\nBel Air\n8\n", "Bel Air", 8},
};

class AddLabelTest : public testing::TestWithParam<AddCase> {};

TEST_P(AddLabelTest, StoresTextAsTypedAtTheCursor) {
  const AddCase& c = GetParam();
  EditingFixture f;
  setLabels(f.editor->document, {{"Towson", 39.0f, 76.5f, 8}});
  f.editor->view.range = 16;
  f.editor->cursor.cursorLat = 39.25f;
  f.editor->cursor.cursorLon = 76.75f;
  f.type(c.keys);
  addLabel(*f.editor);
  const MapDocument& document = f.editor->document;
  // This must stop the test on failure, since the checks below read entry 2, the slot right after
  // the existing label.
  ASSERT_EQ(document.labelCount, 2);
  EXPECT_EQ(document.labelText[2], c.expectedText);
  EXPECT_EQ(document.labelLat[2], 39.25f);
  EXPECT_EQ(document.labelLon[2], 76.75f);
  EXPECT_EQ(document.labelShowRange[2], c.expectedShowRange);
  EXPECT_EQ(f.editor->state.modifiedCount, 1);
  // Every queued key must have been read. A question that was skipped, or not repeated after the
  // comma, would leave keys over.
  EXPECT_EQ(f.platform->keyboard.script.next, f.platform->keyboard.script.steps.size());
  EXPECT_EQ(visibleTextRow(f.platform->display, 43), "");  // no refusal left behind
}

INSTANTIATE_TEST_SUITE_P(Labels, AddLabelTest, testing::ValuesIn(AddCases),
                         [](const testing::TestParamInfo<AddCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(Labels, FullStoreRefusesANewLabel) {
  EditingFixture f;
  f.editor->document.labelCount = MaxLabels;
  // No answers are queued, so the refusal has to come from the full store and not from anything
  // typed.
  f.type("");
  addLabel(*f.editor);
  EXPECT_EQ(f.editor->document.labelCount, MaxLabels);
  EXPECT_EQ(f.beeps(), 1);
}

TEST(Labels, KillRemovesThePickedLabel) {
  struct KillCase {
    const char* name;
    int picked;
    std::vector<std::string> remaining;
    int beeps;
  };
  const KillCase cases[] = {
      {"Middle", 2, {"A", "C"}, 0},
      {"Last", 3, {"A", "B"}, 0},
      {"NonePicked", 0, {"A", "B", "C"}, 1},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditingFixture f;
    setLabels(f.editor->document, {{"A", 1, 1, 8}, {"B", 2, 2, 16}, {"C", 3, 3, 32}});
    f.editor->state.selection.currentLabel = c.picked;
    killLabel(*f.editor);
    const MapDocument& document = f.editor->document;
    // Entry 0 is not a label, so the live texts are entries 1 to labelCount.
    std::vector<std::string> texts(document.labelText.begin() + 1,
                                   document.labelText.begin() + 1 + document.labelCount);
    EXPECT_EQ(texts, c.remaining);
    EXPECT_EQ(f.beeps(), c.beeps);
    EXPECT_EQ(f.editor->state.selection.currentLabel, 0);
    EXPECT_EQ(f.editor->state.modifiedCount, 0);
    // Killing B moves C down from entry 3 to entry 2, and its show range of 32 has to move along
    // with its text.
    if (c.picked == 2) {
      EXPECT_EQ(document.labelShowRange[2], 32);
    }
  }
}

// The command only sets a flag and moves nothing itself, which is why modifiedCount stays 0 even
// after the flag is set.
TEST(Labels, MoveArmsThePendingEnterOnlyForAPickedLabel) {
  EditingFixture f;
  setLabels(f.editor->document, {{"A", 1, 1, 8}});
  moveLabel(*f.editor);
  EXPECT_FALSE(f.editor->state.selection.pendingLabelMove);
  f.editor->state.selection.currentLabel = 1;
  moveLabel(*f.editor);
  EXPECT_TRUE(f.editor->state.selection.pendingLabelMove);
  EXPECT_EQ(f.editor->state.modifiedCount, 0);
}

TEST(Labels, NewRangeKeepsTheOldValueOnAnEmptyAnswer) {
  EditingFixture f;
  setLabels(f.editor->document, {{"A", 1, 1, 8}});
  f.editor->state.selection.currentLabel = 1;
  // One key script feeds both calls: the first reads the bare newline and keeps 8, the second
  // reads 64.
  f.type("\n64\n");
  setLabelRange(*f.editor);
  EXPECT_EQ(f.editor->document.labelShowRange[1], 8);
  setLabelRange(*f.editor);
  EXPECT_EQ(f.editor->document.labelShowRange[1], 64);
  EXPECT_EQ(f.editor->state.modifiedCount, 0);
}

}  // namespace
