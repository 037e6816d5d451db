/*
 * Feeds scripted keys to the prompts and checks both the answer handed back and what the page
 * showed while the prompt was waiting. The queued script starts with a text shot where the waiting
 * page matters, because a prompt blanks its row before it returns and nothing could be read from
 * it afterwards. The remaining tests call the status line, the beeps and the message line directly
 * and look at pixels, cursor position and recorded tones.
 */
#include "editor/core/prompts.h"

#include <gtest/gtest.h>

#include "support/editor_harness.h"

namespace {

TEST(AskKey, ShowsTheHitTextWithTheMockCursorAndReturnsAnyKeyUpperCased) {
  struct Case {
    const char* name;
    const char* script;
    std::string expected;
  };
  // The extended key comes back as two characters, a NUL and a letter. Its expected string is
  // built with an explicit length of 2, since a plain literal would end at the NUL and compare as
  // empty.
  const Case cases[] = {
      {"lower-case letter", "y", "Y"},
      {"extended key", "<PgDn>", std::string("\0Q", 2)},
      {"Esc", "<Esc>", "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    // The shot has to be queued ahead of the answering key: it is taken when the prompt reads the
    // keyboard, with the text and mock cursor still on the page.
    h.keys(h.textShot("shown.txt"));
    h.keys(c.script);
    std::string key;
    ASSERT_EQ(h.run([&](Editor& e) { key = askKey(e, "HIT"); }), -1);
    EXPECT_EQ(key, c.expected);
    const std::vector<std::string> rows = h.textShotRows("shown.txt");
    ASSERT_GE(rows.size(), 43u);
    EXPECT_EQ(rows[42], "HIT any key to continue... ? _");
    EXPECT_EQ(rows[42].substr(27, 3), "? _");  // columns 28 to 30
    EXPECT_EQ(h.row(43), "");                   // blanked again after the key
    // The frame around a status row begins two pixels above its text. Rows are 8 pixels high, so
    // row 43 starts at 336 and its frame at 334; colour 0 there means that the frame went away
    // with the text.
    EXPECT_EQ(pixelAt(h.platform->display, 0, 334), 0);
  }
}

TEST(AskLine, UpperCasesTheAnswerAndClearsRow41) {
  EditorHarness h;
  h.keys(h.textShot("shown.txt") + "c:\\maps\\balt\n");
  std::string answer;
  h.run([&](Editor& e) { answer = askLine(e, "Enter file name to save (X)"); });
  EXPECT_EQ(answer, "C:\\MAPS\\BALT");
  const std::vector<std::string> rows = h.textShotRows("shown.txt");
  ASSERT_GE(rows.size(), 41u);
  EXPECT_EQ(rows[40], "Enter file name to save (X)");
  EXPECT_EQ(h.row(41), "");
  EXPECT_EQ(pixelAt(h.platform->display, 0, 318), 0);
}

TEST(AskLineOrEscape, EntersLikeAskLineAndEscGivesUp) {
  struct Case {
    const char* keys;
    bool entered;
    const char* answer;
  };
  // Enter alone counts as an answer, an empty one, while Esc returns false and drops what was
  // typed so far. The two cases look alike in `answer`, so a caller has to check the returned
  // flag.
  const Case cases[] = {
      {"c:\\mapx<Bksp>s\n", true, "C:\\MAPS"},
      {"\n", true, ""},
      {"c:\\ma<Esc>", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorHarness h;
    h.keys(c.keys);
    // Both results start out wrong on purpose: "old" and the opposite flag can't pass unless the
    // call overwrites them.
    std::string answer = "old";
    bool entered = !c.entered;
    h.run([&](Editor& e) { entered = askLineOrEscape(e, "Enter file name to save (X)", answer); });
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(h.row(41), "");
    EXPECT_EQ(pixelAt(h.platform->display, 0, 318), 0);
  }
}

TEST(AskDegrees, ReadsDecimalOrDegreesAndMinutes) {
  struct Case {
    const char* answer;
    float start;
    float expected;
    const char* shownDefault;
  };
  // Minutes are sixtieths and follow the sign of the degrees: "-97,15" is -(97 + 15/60) = -97.25,
  // not -96.75. Text that is no number reads as 0 and replaces the old value; just the empty
  // answer keeps it.
  const Case cases[] = {
      {"33,30", 0, 33.5f, "[0]"},
      {"-97,15", 33.5f, -97.25f, "[33.5]"},
      {"33.5", -97.25f, 33.5f, "[-97.25]"},
      {"40,15", 0, 40.25f, "[0]"},
      {"", -97.25f, -97.25f, "[-97.25]"},  // empty keeps, a negative one too
      {",30", 12, 0, "[12]"},               // no degrees before the comma
      {"12,30,15", 0, 12.5f, "[0]"},        // minutes end at the second comma
      {"abc", 5, 0, "[5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EditorHarness h;
    h.keys(h.textShot("shown.txt"));
    h.keys(std::string(c.answer) + "\n");
    float value = c.start;
    h.run([&](Editor& e) { askDegrees(e, "Enter lat ", value); });
    EXPECT_FLOAT_EQ(value, c.expected);
    const std::vector<std::string> rows = h.textShotRows("shown.txt");
    ASSERT_GE(rows.size(), 41u);
    EXPECT_EQ(rows[40], std::string("Enter lat (decimal or deg,min) ") + c.shownDefault);
  }
}

TEST(ShowStatusLine, WritesAFullRowFramedAndLeavesTheCursorAfterTheText) {
  EditorHarness h;
  Display& display = h.platform->display;
  moveTextCursor(display, 41, 1);
  // A row full of x shows that the status line blanks all 80 columns and not just those under its
  // own text.
  printText(display, std::string(80, 'x'), false);
  showStatusLine(*h.editor, 41, "Purple box", 10);
  EXPECT_EQ(h.row(41), "Purple box");
  EXPECT_EQ(display.cursorRow, 41);
  // The text fills columns 1 to 10 and one blank follows it, so the cursor stands in column 12.
  EXPECT_EQ(display.cursorColumn, 12);
  EXPECT_EQ(pixelAt(display, 0, 318), 10);
  EXPECT_EQ(pixelAt(display, 639, 329), 10);
  showStatusLine(*h.editor, 43, "Saving", 12);
  EXPECT_EQ(pixelAt(display, 0, 334), 12);
  showStatusLine(*h.editor, 41, "", 0);
  EXPECT_EQ(h.row(41), "");
  EXPECT_EQ(pixelAt(display, 0, 318), 0);
}

TEST(Beep, PlaysTheThreeSignalsUnlessBeepsAreOff) {
  struct Case {
    int kind;
    std::vector<int> frequencies;
  };
  // Kinds outside 1 to 3 play nothing and raise no error.
  const Case cases[] = {
      {1, {1200}}, {2, {150}}, {3, {800, 1500, 500}}, {0, {}}, {4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EditorHarness h;
    beep(*h.editor, c.kind);
    std::vector<int> played;
    for (const ToneRecord& tone : h.platform->tone.played) played.push_back(tone.frequency);
    EXPECT_EQ(played, c.frequencies);
    h.platform->tone.played.clear();
    h.editor->state.settings.beepsOff = true;
    beep(*h.editor, c.kind);
    EXPECT_TRUE(h.platform->tone.played.empty());
  }
  // A fresh harness, as those of the loop end with beeps switched off. The three tones of kind 3
  // get shorter: 4, 3 and 2 ticks.
  EditorHarness h;
  beep(*h.editor, 3);
  ASSERT_EQ(h.platform->tone.played.size(), 3u);
  EXPECT_FLOAT_EQ(h.platform->tone.played[0].ticks, 4);
  EXPECT_FLOAT_EQ(h.platform->tone.played[1].ticks, 3);
  EXPECT_FLOAT_EQ(h.platform->tone.played[2].ticks, 2);
}

TEST(PrintMessageLine, EndsTheLineExceptOnTheLastRowWhereNothingScrolls) {
  EditorHarness h;
  Display& display = h.platform->display;
  // Row 42 is the witness here: a line end printed on row 43 would scroll the page and carry this
  // text up to row 41.
  moveTextCursor(display, 42, 1);
  printText(display, "row 42 stays", false);
  moveTextCursor(display, 20, 5);
  h.run([&](Editor& e) { printMessageLine(e, "X=0!!!"); });
  EXPECT_EQ(display.cursorRow, 21);
  EXPECT_EQ(display.cursorColumn, 1);
  moveTextCursor(display, 43, 1);
  h.run([&](Editor& e) { printMessageLine(e, "X=0!!!"); });
  EXPECT_EQ(h.row(42), "row 42 stays");
  EXPECT_EQ(h.row(43), "X=0!!!");
}

}  // namespace
