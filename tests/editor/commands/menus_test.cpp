/*
 * Opens each command menu from the map page by key presses and checks its prompt, the settings it
 * switches and whether it caused a full redraw. MenuPage draws a small map with one label and then
 * plots a marker pixel, so a test can tell a full redraw from a small update by whether the pixel
 * survives. Each test builds a fresh page, and one that needs the marker again after a redraw has
 * to plot it anew. The toggle commands share one table, while commands with special effects on the
 * label, the status row or the program flow have tests of their own.
 */
#include "editor/commands/menus.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/core/error_handler.h"
#include "editor/core/map_drawing.h"
#include "editor/core/map_page_fixture.h"
#include "editor/core/viewport.h"
#include "support/file_bytes.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* Esc = "\x1b";

// A map on the page with one label and a sentinel pixel that only a full redraw removes.
struct MenuPage : MapPageFixture {
  MenuPage() {
    setMap(40, 80, 100, 64, {{2, "ONE", {{150, 60}, {250, 60}}}});
    addLabel("TOWN", 40.1f, 79.9f, 64);
    // The marker must be plotted after this redraw, which would otherwise wipe it.
    redrawMap(editor);
    markPage();
  }
  void markPage() { plotPoint(platform->display, 600, 250, 13); }
  bool redrawn() const { return pixelAt(platform->display, 600, 250) != 13; }
  bool labelShown() const {
    // Searches all the text rows, so the answer does not depend on where the label was placed.
    for (int number = 1; number <= 43; ++number) {
      if (row(number).find("TOWN") != std::string::npos) return true;
    }
    return false;
  }
};

TEST(Menus, PromptsOnRow43) {
  struct Row {
    const char* letter;
    const char* prompt;
  };
  const Row rows[] = {
      {"E", "EDIT CMDS:  Add, Begin, Color, Delete, KillFeature, Lock, Move, New-feature"},
      {"F", "FILES CMDS:  Directory, Load, OpenDgtzrCom, Quit, Save, ViewMaplst"},
      {"L", "LABEL COMMANDS:  Add,  Import,  Kill,  Move,  NewRange,  On/Off,  Show-all"},
      {"T", "TASKS:  ClearSinglePts, GPStrack, Import, Join, Overlay, Scrunch, Trim"},
      {"S", "SETUP:  AutoCntr, BOXppd, Endpoints, Mplst-bordrs, Points, Redraw, WhiteRR"},
      {"C", "CHANGE:   Beeps,  Center,  Origin,  Range"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.letter);
    MenuPage page;
    // The process number in the name keeps test processes running side by side from overwriting
    // each other's text.
    const std::string textFile =
        testing::TempDir() + "/menu_prompt_" + std::to_string(getpid()) + ".txt";
    std::string error;
    ASSERT_TRUE(loadKeyScript(*page.platform,
                              std::string(row.letter) + "<Text:" + textFile + "><Esc>", error))
        << error;
    // One turn handles the whole script, because the menu itself reads the keys that follow its
    // letter.
    mainLoopTurn(page.editor);  // the menu asks, the text is taken, Esc closes it
    const std::string text = readFileBytes(textFile);
    EXPECT_THAT(text, HasSubstr(std::string(row.prompt) + " ? _")) << text;
  }
}

TEST(Menus, UnknownKeyClosesSilently) {
  for (const char* letter : {"E", "F", "L", "T", "S", "C"}) {
    // Z is a command letter in none of the six menus.
    for (const char* key : {Esc, "Z"}) {
      // This compares pointers, not text; it works because the list holds the very pointer named
      // Esc.
      SCOPED_TRACE(std::string(letter) + " then " + (key == Esc ? "Esc" : key));
      MenuPage page;
      // A full copy taken before the keys, since the live state is what the menu could change.
      const EditorState before = page.editor.state;
      page.press({letter, key});
      EXPECT_EQ(page.row(43), "");
      EXPECT_FALSE(page.redrawn());
      const EditorState& after = page.editor.state;
      EXPECT_EQ(after.settings.labelsOn, before.settings.labelsOn);
      EXPECT_EQ(after.settings.redrawOn, before.settings.redrawOn);
      EXPECT_EQ(after.settings.autoCentre, before.settings.autoCentre);
      EXPECT_EQ(after.settings.beepsOff, before.settings.beepsOff);
      EXPECT_EQ(after.modifiedCount, 0);
      EXPECT_EQ(page.editor.document.pointCount, 4);
    }
  }
}

struct ToggleRow {
  const char* name;
  const char* menu;
  const char* letter;
  // A pointer to a member lets one loop read a different setting for each row of the table.
  bool EditorSettings::*flag;
  bool redraws;
  std::vector<std::string> answers = {};  // keys the command reads after its letter
};

// The overlay asks for a file; one that is not there ends it without a redraw.
const std::vector<std::string> MissingFileAnswer = {"N", "O", "N", "E", "\r"};

const ToggleRow ToggleRows[] = {
    {"setupAutoCentre", "S", "A", &EditorSettings::autoCentre, false},
    {"setupRedraw", "S", "R", &EditorSettings::redrawOn, false},
    {"setupPoints", "S", "P", &EditorSettings::showPoints, true},
    {"setupEndpoints", "S", "E", &EditorSettings::showEndpoints, true},
    {"setupWhiteRailroads", "S", "W", &EditorSettings::whiteRailroads, true},
    {"changeBeeps", "C", "B", &EditorSettings::beepsOff, false},
    {"tasksOverlayTurnsRedrawOff", "T", "O", &EditorSettings::redrawOn, false, MissingFileAnswer},
};

TEST(Menus, ToggleCommands) {
  for (const ToggleRow& row : ToggleRows) {
    SCOPED_TRACE(row.name);
    MenuPage page;
    const bool before = page.editor.state.settings.*row.flag;
    std::vector<std::string> keys = {row.menu, row.letter};
    keys.insert(keys.end(), row.answers.begin(), row.answers.end());
    page.press(keys);
    // The test asks for a change from whatever the default was. The overlay row fits only because
    // redraws start switched on: that command turns them off rather than flipping them.
    EXPECT_NE(page.editor.state.settings.*row.flag, before);
    EXPECT_EQ(page.redrawn(), row.redraws);
  }
}

TEST(Menus, SetupRedrawRewritesOnlyTheFlag) {
  MenuPage page;
  // The flag fills columns 48 to 56 of the status row. Both of its texts are 9 characters long, so
  // writing one covers the other completely.
  EXPECT_EQ(page.row(1).substr(48, 9), "REDRAW-ON");
  page.press({"S", "R"});
  EXPECT_EQ(page.row(1).substr(48, 9), "redrw-off");
  page.press({"S", "R"});
  EXPECT_EQ(page.row(1).substr(48, 9), "REDRAW-ON");
  EXPECT_FALSE(page.redrawn());
  std::vector<std::string> overlay = {"T", "O"};
  overlay.insert(overlay.end(), MissingFileAnswer.begin(), MissingFileAnswer.end());
  page.press(overlay);  // the overlay starts with full redraws off, and the row says so
  EXPECT_EQ(page.row(1).substr(48, 9), "redrw-off");
}

// Only row 43, which carried the menu line, is blank afterwards; the map and rows 1 to 42 stay.
TEST(Menus, SetupAutoCentreLeavesTheMapAndStatusRowsAsTheyWere) {
  MenuPage page;
  const Display& display = page.platform->display;
  // This is a copy, whereas the page after the key is taken by reference; two references would
  // compare the page with itself.
  const Page before = display.pages[display.visiblePage];
  page.press({"S", "A"});
  EXPECT_TRUE(page.editor.state.settings.autoCentre);
  const Page& after = display.pages[display.visiblePage];
  // Text rows are 8 pixels high, so with 43 rows the area compared is 42 * 8 = 336 pixel lines.
  constexpr int AboveRow43 = (GraphicsTextRows - 1) * 8;
  EXPECT_TRUE(std::equal(after.pixels.begin(), after.pixels.begin() + AboveRow43 * ScreenWidth,
                         before.pixels.begin()));
  EXPECT_TRUE(std::equal(after.cells.begin(),
                         after.cells.begin() + (GraphicsTextRows - 1) * TextColumns,
                         before.cells.begin()));
  EXPECT_EQ(page.row(43), "");
}

TEST(Menus, LabelsOnOffTwice) {
  MenuPage page;
  ASSERT_TRUE(page.labelShown());
  page.press({"L", "O"});
  EXPECT_FALSE(page.editor.state.settings.labelsOn);
  // Hiding a label needs a full redraw to remove what is already on the page. Switching labels on
  // again only adds to the page, so the second half expects none.
  EXPECT_TRUE(page.redrawn());
  EXPECT_FALSE(page.labelShown());
  EXPECT_EQ(page.row(1).substr(58, 11), "LABELS-OFF!");

  // The redraw has wiped the marker, so it is plotted again before the second switch is judged.
  page.markPage();
  page.press({"L", "O"});
  EXPECT_TRUE(page.editor.state.settings.labelsOn);
  EXPECT_FALSE(page.redrawn());
  EXPECT_TRUE(page.labelShown());
  EXPECT_THAT(page.row(1), Not(HasSubstr("LABELS-OFF!")));
}

TEST(Menus, LabelsShowAllUntilTheNextKey) {
  MenuPage page;
  // Lowering the label's range from 64 to 1 keeps it off the normal map, so that its return can
  // only come from Show-all. Index 1 is the first label.
  page.editor.document.labelShowRange[1] = 1;
  redrawMap(page.editor);
  ASSERT_FALSE(page.labelShown());
  page.press({"L", "S"});
  EXPECT_TRUE(page.labelShown());
  // On the map page space draws everything again, unlike on a help page, where it only brings the
  // map back.
  page.press({" "});  // the map page is shown: a full redraw
  EXPECT_FALSE(page.labelShown());
}

TEST(Menus, LabelsKillWithNoLabelNearBeepsAndStillRedraws) {
  MenuPage page;
  page.editor.cursor.cursorLat = 39.5f;  // half a degree from TOWN, far beyond the tolerance
  page.press({"L", "K"});
  EXPECT_EQ(page.editor.document.labelCount, 1);
  EXPECT_EQ(page.beeps(), 1);
  EXPECT_TRUE(page.redrawn());
  EXPECT_TRUE(page.labelShown());
}

TEST(Menus, EditBeginNeedsTheDigitizer) {
  MenuPage page;
  page.press({"E", "B"});
  EXPECT_EQ(page.row(41), "This command ONLY used in DIGITIZER mode");
  // The two points given to the fixture count as 4 here as well, so the refused command added
  // nothing.
  EXPECT_EQ(page.editor.document.pointCount, 4);
}

TEST(Menus, FilesLoadStartsAgain) {
  MenuPage page;
  // FILES Load does not read a map inside the menu. The exception leaves the menu and the loop
  // together, and startEditor then asks for the next map.
  EXPECT_THROW(page.press({"F", "L"}), RestartEditor);
}

}  // namespace
