// Line entry and value entry, fed through the key queue.
#include "platform/line_entry.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// The first backspace finds an empty line and does nothing. A, B and a backspace leave A, then C
// and D follow, while Left and Escape add neither text nor echo.
TEST(EnterLine, EchoesEditsAndIgnoresExtendedKeys) {
  auto platform = makeHeadlessPlatform();
  moveTextCursor(platform->display, 5, 10);
  platform->keyboard.queue = {"\b", "A", "B", "\b", "C", extendedKey(KeyCode::Left),
                              "\x1b", "D", "\r", "Z"};
  EXPECT_EQ(enterLine(*platform), "ACD");
  EXPECT_EQ(visibleTextRow(platform->display, 5), std::string(9, ' ') + "ACD");
  // Three characters echoed from column 10 leave the cursor at 13, so enterLine does not itself
  // move to a new row on Enter.
  EXPECT_EQ(platform->display.cursorColumn, 13);
  EXPECT_EQ(platform->keyboard.queue.front(), "Z");  // the key after Enter is left waiting
}

TEST(EnterLine, BackspaceWipesTheEchoAcrossARowEnd) {
  auto platform = makeHeadlessPlatform();
  moveTextCursor(platform->display, 3, 80);
  // X lands in column 80 of row 3 and Y in column 1 of row 4, so the second backspace has to step
  // back over the row end to wipe X before W takes its place.
  platform->keyboard.queue = {"X", "Y", "\b", "\b", "W", "\r"};
  EXPECT_EQ(enterLine(*platform), "W");
  EXPECT_EQ(visibleTextRow(platform->display, 3), std::string(79, ' ') + "W");
  EXPECT_EQ(visibleTextRow(platform->display, 4), "");
}

// Queues one key per character and then Enter, so several replies can be lined up before
// enterValues starts reading.
void typeLine(Platform& platform, const std::string& line) {
  for (char c : line) platform.keyboard.queue.push_back(std::string(1, c));
  platform.keyboard.queue.push_back("\r");
}

TEST(EnterValues, RedoFromStartUntilTheFieldsFit) {
  auto platform = makeHeadlessPlatform();
  typeLine(*platform, "12,x");   // not a number
  typeLine(*platform, "1,2,3");  // too many fields
  typeLine(*platform, " 3 , -4.5E1");
  const auto values =
      enterValues(*platform, "Centre", {ValueKind::number, ValueKind::number});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].number, 3);
  EXPECT_EQ(values[1].number, -45);
  const Display& display = platform->display;
  EXPECT_EQ(visibleTextRow(display, 1), "Centre? 12,x");
  EXPECT_EQ(visibleTextRow(display, 2), "Redo from start");
  EXPECT_EQ(visibleTextRow(display, 3), "Centre? 1,2,3");
  EXPECT_EQ(visibleTextRow(display, 4), "Redo from start");
  EXPECT_EQ(visibleTextRow(display, 5), "Centre?  3 , -4.5E1");
  // Three replies and two messages fill rows 1 to 5, as a refusal asks for the whole list again
  // and not just for the bad field.
  EXPECT_EQ(display.cursorRow, 6);
  EXPECT_EQ(display.cursorColumn, 1);
}

TEST(EnterValues, TextFieldsAsTypedAndEmptyNumbersZero) {
  auto platform = makeHeadlessPlatform();
  // The comma splits this into a text field, which keeps its outer spaces, and an empty number
  // field, which reads as 0.
  typeLine(*platform, " c:\\dlg ,");
  const auto values = enterValues(*platform, "Path", {ValueKind::text, ValueKind::number});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].text, " c:\\dlg ");
  EXPECT_EQ(values[1].number, 0);
}

TEST(EnterValues, NumberForms) {
  struct NumberCase {
    const char* typed;
    bool accepted;
    double value;
  };
  // 3E38 passes and 1E39 does not, so the largest accepted size lies between them, far below the
  // limit of a double. D marks an exponent as E does: 2.5d-1 is 0.25.
  const NumberCase cases[] = {
      {"12", true, 12},      {"-3.5", true, -3.5},   {"+.5", true, 0.5},   {"7.", true, 7},
      {"1E3", true, 1000},   {"2.5d-1", true, 0.25}, {"  8  ", true, 8},   {"", true, 0},
      {"1e", false, 0},      {".", false, 0},        {"1.2.3", false, 0},  {"12a", false, 0},
      {"--1", false, 0},     {"1 2", false, 0},      {"e5", false, 0},     {"-", false, 0},
      {"1E39", false, 0},    {"-1E999", false, 0},   {"3E38", true, 3e38},
  };
  for (const NumberCase& row : cases) {
    auto platform = makeHeadlessPlatform();
    typeLine(*platform, row.typed);
    typeLine(*platform, "99");  // taken only after "Redo from start"
    const auto values = enterValues(*platform, "N", {ValueKind::number});
    ASSERT_EQ(values.size(), 1u);
    // No row has the value 99, so a 99 here can only come from the second reply.
    EXPECT_EQ(values[0].number, row.accepted ? row.value : 99) << '"' << row.typed << '"';
    EXPECT_EQ(visibleTextRow(platform->display, 2) == "Redo from start", !row.accepted)
        << '"' << row.typed << '"';
  }
}

}  // namespace
