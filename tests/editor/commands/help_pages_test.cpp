/*
 * Checks the text, colours and screen mode left by the help page and the version page, and the H
 * key path between them and the map. The expected rows sit in two tables of row number and text,
 * compared with what the fixture reads back from the screen. The first three tests call the page
 * functions directly, while the last one presses keys and so also covers the return to the map
 * page.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/commands/help_pages.h"
#include "editor/commands/menus.h"
#include "editor/core/map_drawing.h"
#include "editor/core/map_page_fixture.h"
#include "editor/core/viewport.h"

namespace {

struct PageRow {
  int row;
  const char* text;
};

// Only chosen rows are listed, and an empty text demands a blank row. The last test takes entry 0
// as the title, so that entry has to stay first. The row 43 hint holds only when the page is
// opened from map mode.
const PageRow HelpRows[] = {
    {1, "                    VELDOR HELP SCREEN Ver 2.3"},
    {3, ""},
    {4, " The ORIGIN, CENTER and BORDER are shown (but only the CENTER and RANGE in the"},
    {9, " F- FILES      C- CHANGE  S- SETUP       E- EDIT        L- LABELS  T- TASKS"},
    {10, "    MENU          MENU       MENU           MENU           MENU       MENU"},
    {13, " L- Load       C- Center  B- ppdBOX on/f C- Chnge Color K- Kill    G- GPStrack"},
    {18, "                          W- White RR    N- New Feature S- Show    S- Scrunch"},
    {23, " ARROWS cursr (shft)  P- Prev Feature    F3, F4, F6, F7, F8  @U- USGS Load"},
    {27, " END to map center    R- RESET to 1stPt  line"},
    {30, " may be many points at a junction.  Hit CTRL-ENTER to continue the search."},
    {37, " F9        Init Mouse (Microsoft serial mouse only)"},
    {38, ""},
    {43, " HIT H AGAIN FOR MORE HELP SCREENS, OR SPACE BAR FOR MAP..."},
};

// The last test uses entry 1, the row 2 text, to recognise this page; a new row put ahead of it
// would shift that index.
const PageRow VersionRows[] = {
    {1, ""},
    {2, " Ver 2.3    * Fixed problem with initializing 4-digit digitizer"},
    {5, "              often used while LOCKED in EDIT mode."},
    {11, " ********** YOU WILL HAVE TO READ THE HELP SCREEN CAREFULLY!  **************"},
    {15, " **********  VELDOR can build and edit VIKO maps in a variety of ways:  *****"},
    {22, " CONVERSION: Change origin or scale on-line"},
    {27, " FOR MORE INFO, BE SURE TO READ THE MAPS.txt, <QUORDIN.txt and VELDOR.TXT file!"},
    {28, ""},
};

TEST(HelpPages, HelpPageRowsColoursAndFrame) {
  MapPageFixture page;
  // The mode before the call decides row 43: from map mode the hint is written, from help mode the
  // row stays blank, as the next test shows.
  page.editor.state.screen.screenMode = ScreenMode::map;
  page.editor.state.screen.mapPageShown = true;
  showHelpPage(page.editor);
  for (const PageRow& row : HelpRows) {
    EXPECT_EQ(page.row(row.row), row.text) << "row " << row.row;
  }
  const Display& display = page.platform->display;
  EXPECT_EQ(display.visiblePage, 0);
  EXPECT_EQ(display.foreground, 15);
  EXPECT_EQ(display.background, 1);
  EXPECT_EQ(pixelAt(display, 5, 10), 4);      // the red title bar
  EXPECT_EQ(pixelAt(display, 639, 200), 15);  // the white frame
  EXPECT_EQ(pixelAt(display, 320, 348), 15);
  EXPECT_EQ(page.editor.state.screen.screenMode, ScreenMode::help);
  EXPECT_FALSE(page.editor.state.screen.mapPageShown);
}

TEST(HelpPages, HelpPageFromHelpModeHasNoHintLine) {
  MapPageFixture page;
  page.editor.state.screen.screenMode = ScreenMode::help;
  showHelpPage(page.editor);
  EXPECT_EQ(page.row(43), "");
}

TEST(HelpPages, VersionPageRowsAndBellsEvenWithBeepsOff) {
  MapPageFixture page;
  // With beeps switched off the page must still sound its two bells, so they cannot depend on this
  // setting.
  page.editor.state.settings.beepsOff = true;
  showVersionPage(page.editor);
  for (const PageRow& row : VersionRows) {
    EXPECT_EQ(page.row(row.row), row.text) << "row " << row.row;
  }
  EXPECT_EQ(page.platform->display.foreground, 8);
  EXPECT_EQ(page.platform->display.background, 7);
  EXPECT_EQ(page.bells(), 2);
  EXPECT_EQ(page.editor.state.screen.screenMode, ScreenMode::unknown);
}

TEST(HelpPages, HelpVersionHelpThenSpaceShowsTheMapUnchanged) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{2, "ONE", {{150, 60}, {250, 60}}}});
  redrawMap(page.editor);
  // A lone pixel that belongs to no feature serves as a marker. A redraw would wipe it, so finding
  // it at the end proves that the old map page was merely shown again.
  plotPoint(page.platform->display, 600, 250, 13);
  const Display& display = page.platform->display;

  page.press({"H"});
  EXPECT_EQ(display.visiblePage, 0);
  EXPECT_EQ(page.row(1), HelpRows[0].text);
  EXPECT_EQ(page.row(43), " HIT H AGAIN FOR MORE HELP SCREENS, OR SPACE BAR FOR MAP...");

  page.press({"H"});
  EXPECT_EQ(page.row(2), VersionRows[1].text);
  EXPECT_EQ(page.row(43), " H for HELP or SPACE BAR for map...");
  EXPECT_EQ(page.bells(), 2);

  page.press({"H"});
  EXPECT_EQ(page.row(1), HelpRows[0].text);
  EXPECT_EQ(page.editor.state.screen.screenMode, ScreenMode::help);

  page.press({" "});
  EXPECT_EQ(display.visiblePage, 1);
  EXPECT_EQ(pixelAt(display, 600, 250), 13);  // shown again, not redrawn
  EXPECT_EQ(page.editor.state.screen.screenMode, ScreenMode::map);
  EXPECT_EQ(page.row(43),
            "Use +/- to move MAPpoint.   N/P for Next/Previous Feature.   H for HELP!.");
}

}  // namespace
