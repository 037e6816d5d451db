// The two text pages on display page 0: the help page (the reference card of every command)
// and the version page (introduction and version history).
#include "editor/commands/help_pages.h"

#include <array>
#include <string>

#include "editor/core/prompts.h"

namespace {

// Screen rows count from 1. The title takes row 1, and the table starts two rows below it: index 0
// lands on row 3 and index 36 on row 39. A row added to the table moves that last row down towards
// the prompt and the frame.
constexpr int HelpFirstRow = 3;
// The declared size has to follow the rows. One row too many does not compile, but a size larger
// than the rows compiles and leaves null pointers at the end, which the loop in showHelpPage would
// hand to printText.
constexpr std::array<const char*, 37> HelpRows{{
    "",
    " The ORIGIN, CENTER and BORDER are shown (but only the CENTER and RANGE in the",
    " MAPLIST.xxx are used by VIKO.  Labels are right justified.  Callsigns and OBJ",
    " names will be plotted left justified.  Use the first letter of any command.",
    "",
    "",
    " F- FILES      C- CHANGE  S- SETUP       E- EDIT        L- LABELS  T- TASKS ",
    "    MENU          MENU       MENU           MENU           MENU       MENU     ",
    " ------------  ---------  ------------   -------------  ---------  ------------",
    " D- Directory  B- BEEPS   A- AutoCentr   A- Add point   A- Add     C- Clear Pts",
    " L- Load       C- Center  B- ppdBOX on/f C- Chnge Color K- Kill    G- GPStrack ",
    " O- Opn Dgtzr  O- Origin  E- END pts     D- Delete Pt   I- Import  I- Import ",
    " Q- Quit       R- Range   M- MplstBrdrs  L- LockEDIT    M- Move    J- Join",
    " S- Save                  P- Points      K- Killfeature N- New Rng O- Overlay",
    " V- ViewMpLst             R- Redraw      M- Move Pt     O- On/Off  T- Trim",
    "                          W- White RR    N- New Feature S- Show    S- Scrunch",
    "",
    " DISPLAY COMMANDS     POINTER MOVEMENTS  DIGITIZER/MOUSE     USGS CD ROM CMDS",
    " -------------------  -----------------  ------------------  ----------------",
    " SPACE to draw map    N- Next Feature    F1- Move cursor      U- USGS overlay",
    " ARROWS cursr (shft)  P- Prev Feature    F3, F4, F6, F7, F8  @U- USGS Load",
    " PgUP/DN (ctrl)       G- Go to Pointer   F10,shifted F1, F2",
    " HOME map to Cursor   +  Move to next    are all hotkeys to",
    " HOME(shft) to Orign  -  Previous pt     begin that color",
    " END to map center    R- RESET to 1stPt  line",
    "",
    " CR or ENTER will search the MAP for the closest point to the cursor.  There",
    " may be many points at a junction.  Hit CTRL-ENTER to continue the search.",
    "",
    " F1 Temporarily re-defines Digitizer click to move cursor vice ADD point",
    " F3 (SHFT) Mark mapfile to be saved in COMPRESSED format",
    " F4 (SHFT) Mark mapfile to be saved in ASCII format",
    " F5        Slow GPS overlay so U can see chronologically",
    " F8 (shft) Adds MARKER to map.  Useful for re-calibrating MOUSE",
    " F9        Init Mouse (Microsoft serial mouse only)",
    "",
    "",
}};

// Index i is printed on screen row i + 1, so these 29 entries fill rows 1 to 29. The blank entries
// hold the spacing, and a line put in or taken out near the top also shifts the text the two bell
// rows below refer to.
constexpr std::array<const char*, 29> VersionRows{{
    "",
    " Ver 2.3    * Fixed problem with initializing 4-digit digitizer",
    " Ver 2.2    * Fixed aspect ratio of TRIM/IMPORT/OVERLAY to 3x4 to match screen",
    " Ver 2.1    * Changed DISPLAY MENU to SETUP MENU since the D key is very",
    "              often used while LOCKED in EDIT mode.",
    "",
    " Ver 2.0    * TOTALLY NEW COMMAND structure!  (hopefully more user friendly)",
    "            * Better Aspect Ratio for TRIM and IMPORT commands",
    "            * Added LABELS-IMPORT, and LABELS-MOVE commands",
    "",
    " ********** YOU WILL HAVE TO READ THE HELP SCREEN CAREFULLY!  **************",
    "",
    "",
    "",
    " **********  VELDOR can build and edit VIKO maps in a variety of ways:  *****",
    "",
    " FREE-HAND:  Good for filling in missing roads, but hard to make roads exact",
    " CDROM:      Gets points from 2,000,000:1 and 100,000:1 USGS CD ROM.   See",
    "             MAPS-CD.txt.   It still takes time to fine tune to a good map",
    " TABLET:     Connect a serial data digitizer tablet and draw!     BEST METHOD!",
    " GPS DATA:   Replay any VIKO GPS track history file and DRAW map lines over it",
    " CONVERSION: Change origin or scale on-line ",
    " IMPORTING:  Import features from other maps with auto-point conversion!",
    " OVERLAY:    Overlay any map onto present map to compare and move lines to fit",
    "",
    "",
    " FOR MORE INFO, BE SURE TO READ THE MAPS.txt, <QUORDIN.txt and VELDOR.TXT file!",
    "",
    "",
}};

// The version page rings the console bell after these rows.
constexpr int FirstBellRow = 5;
// Both bell rows are screen rows, not indexes: row 5 is index 4, the end of the Ver 2.1 note, and
// row 12 is index 11, the blank line under the warning to read the help screen.
constexpr int SecondBellRow = 12;

}  // namespace

// Draws on page 0 and leaves page 1, where spaceKey finds the map again, without drawing on it.
// The steps build up in layers: clear, title band, title, rows, prompt, frame.
void showHelpPage(Editor& editor) {
  Display& display = editor.platform.display;
  // A text screen left by an earlier command is changed for the graphics screen first, because the
  // band and the frame below are drawn in pixels.
  if (display.textScreenShown) useGraphicsScreen(display);
  setPages(display, 0, 0);
  // With this flag false the next space bar turns back to the map page; left true, spaceKey would
  // take the map as already showing and move the Cursor to the centre instead.
  editor.state.screen.mapPageShown = false;
  clearScreen(display);
  setTextColour(display, White, Blue);

  // The band goes down before the title, since a filled box drawn afterwards would cover the text.
  drawLine(display, 0, 0, 639, 18, Red, LineKind::filledBox);
  moveTextCursor(display, 1, 20);
  printText(display, std::string(" VELDOR HELP SCREEN Ver ") + VersionText, true);
  // Each row is placed on its own, so rows of a full 80 columns never push the next one down.
  for (std::size_t index = 0; index < HelpRows.size(); ++index) {
    moveTextCursor(display, HelpFirstRow + static_cast<int>(index), 1);
    printText(display, HelpRows[index], false);
  }

  // This has to be tested before the mode is set below, or the prompt would never appear. helpKey
  // calls this page in other modes than help, so from there the prompt is shown.
  if (editor.state.screen.screenMode != ScreenMode::help) {
    showStatusLine(editor, QuestionRow,
                   " HIT H AGAIN FOR MORE HELP SCREENS, OR SPACE BAR FOR MAP...", Yellow);
  }
  // From here the next H leads to the version page. While this mode lasts, host mouse clicks and
  // drags leave the Cursor and the map alone, and a wheel turn is dispatched as PgUp or PgDn.
  editor.state.screen.screenMode = ScreenMode::help;
  drawLine(display, 0, 0, 639, 348, White, LineKind::box);
}

// Selects no display page itself: it writes on the page already set, which is page 0 when the
// second H arrives from the help page.
void showVersionPage(Editor& editor) {
  Display& display = editor.platform.display;
  setTextColour(display, DarkGrey, LightGrey);
  clearScreen(display);
  for (std::size_t index = 0; index < VersionRows.size(); ++index) {
    const int row = static_cast<int>(index) + 1;
    moveTextCursor(display, row, 1);
    printText(display, VersionRows[index], false);
    // A console bell, not one of the editor's signals: it sounds also while beeps are off.
    if (row == FirstBellRow || row == SecondBellRow) bell(editor.platform);
  }
  // Since this mode is not help, another H shows the help page again, so repeated presses
  // alternate between the two pages.
  editor.state.screen.screenMode = ScreenMode::unknown;
}
