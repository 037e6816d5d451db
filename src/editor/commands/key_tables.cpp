// The main loop's two key tables, in the order they are tested: the ordinary keys (one
// upper-cased character) and the extended keys (NUL and the PC BIOS code). At most one row matches.
#include "editor/commands/key_tables.h"

#include <algorithm>

#include "editor/commands/help_pages.h"
#include "editor/commands/menus.h"
#include "editor/core/edit_history.h"
#include "editor/core/map_drawing.h"
#include "editor/core/map_files.h"
#include "editor/core/overlay_drawing.h"
#include "editor/core/point_navigation.h"
#include "editor/editing/point_editing.h"
#include "editor/overlays/maplist.h"
#include "editor/overlays/usgs_cd.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "editor/devices/mouse_calibration.h"
#include "editor/devices/serial_mouse.h"

namespace {

using KeyAction = void (*)(Editor&);

// The action is a plain function pointer, so a lambda in the table may not capture anything;
// whatever it needs has to come from the Editor it is given.
struct OrdinaryKey {
  char key;
  KeyAction action;
};

// The code is an int holding the second byte of the key as an unsigned value, 0 to 255.
struct ExtendedKey {
  int code;
  KeyAction action;
};

// Steps are in pixels, so a press moves the Cursor equally far on the screen at every range;
// moveCursor turns them into degrees.
constexpr float DigitStep = 20;   // screen pixels per shifted-arrow press
constexpr float ArrowStep = 4;    // screen pixels per arrow press
// Control characters arrive as single characters, without the leading NUL of an extended key, so
// undo and redo belong in OrdinaryKeys.
constexpr char UndoKey = 26;      // Ctrl-Z
constexpr char RedoKey = 25;      // Ctrl-Y

// Enter starts from Feature 0, point 1, for a fresh search. Ctrl-Enter starts one point past the
// current one, so that a junction's next point can be found instead of the same one again.
void startSearch(Editor& editor, int feature, int point) {
  editor.state.selection.searchStartFeature = feature;
  editor.state.selection.searchStartPoint = point;
  searchNearestPoint(editor);
}

// The first H shows the help page and the second the version page, chosen by the screen mode the
// previous press left behind.
void helpKey(Editor& editor) {
  EditorState& state = editor.state;
  Display& display = editor.platform.display;
  if (state.screen.screenMode != ScreenMode::help) {
    setPages(display, 0, 0);
    setTextColour(display, White, Blue);
    showHelpPage(editor);
    state.screen.mapPageShown = false;
    state.screen.screenMode = ScreenMode::help;
  } else {
    showVersionPage(editor);
    state.screen.screenMode = ScreenMode::unknown;
    moveTextCursor(display, QuestionRow, 1);
    printText(display, " H for HELP or SPACE BAR for map...", false);
    // An empty key matches neither dispatcher below, as one wants one character and the other two,
    // so this H cannot be acted on again in the same turn.
    state.turn.key.clear();
  }
}

// From another page the space bar returns to the map without moving anything; pressed with the map
// already up, it brings the Cursor to the centre. Either way it ends a frozen display and turns
// redrawing on.
void spaceKey(Editor& editor) {
  EditorState& state = editor.state;
  state.screen.screenMode = ScreenMode::map;
  state.settings.redrawOn = true;
  state.screen.displayFrozen = false;
  if (!state.screen.mapPageShown) {
    // The map page still holds the map as last drawn.
    setPages(editor.platform.display, 1, 1);
    setTextColour(editor.platform.display, White, Black);
  } else {
    cursorToCentre(editor);
  }
  // Set last, because the test above needs the value from before this key.
  state.screen.mapPageShown = true;
}

// Positive lonPixels move left and positive latPixels move up. At 200 pixels per degree the Right
// arrow passes -4 and takes 0.02 from the longitude, while a shifted one passes -20 and takes 0.1.
// An offset of zero leaves its coordinate untouched.
void moveCursor(Editor& editor, float lonPixels, float latPixels) {
  const float s = editor.view.screenPerDegree;
  if (lonPixels != 0) editor.cursor.cursorLon += lonPixels / s;
  if (latPixels != 0) editor.cursor.cursorLat += latPixels / s;
  showCursorReadout(editor);
}

// From a range of 64, PgUp gives 128, PgDn 32, Ctrl-PgUp 512 and Ctrl-PgDn 8; no limit is applied
// here. The host mouse wheel has its own copy of the 2 and 0.5 factors in zoomAboutPointer, so the
// two must change together.
void changeRange(Editor& editor, float factor) {
  editor.view.range *= factor;
  centreOnCursor(editor);
}

// A new key that begins a Feature this way also needs a row in StepNames, or its undo step is
// called just "Change".
void hotkey(Editor& editor, int colour, std::string_view name) {
  editor.state.selection.currentColour = colour;
  hotkeyFeature(editor, colour, name);
}

// Longitudes grow to the west, so moving right subtracts.
constexpr OrdinaryKey OrdinaryKeys[] = {
    {'\r', [](Editor& e) { startSearch(e, 0, 1); }},
    {'\n',
     [](Editor& e) {
       startSearch(e, e.state.selection.currentFeature, e.state.selection.currentPoint + 1);
     }},
    {'C', changeMenu},
    {'E', editMenu},
    {'F', filesMenu},
    {'L', labelsMenu},
    {'T', tasksMenu},
    {'S', setupMenu},
    {'G', [](Editor& e) { goToCurrentPoint(e); centreOnCursor(e); }},
    {'H', helpKey},
    {'N', [](Editor& e) { nextFeature(e); showCursorReadout(e); }},
    {'P', [](Editor& e) { previousFeature(e); showCursorReadout(e); }},
    {'Q', quitEditor},
    {'R',
     [](Editor& e) {
       // Changes the selection alone; the Cursor and the view stay where they are until a command
       // such as G goes to the point.
       e.state.selection.currentPoint = 2;
       e.state.selection.currentFeature = 1;
     }},
    {'U', usgsCdOverlay},
    {' ', spaceKey},
    {'+', [](Editor& e) { e.state.selection.currentPoint += 1; stepCurrentPoint(e); }},
    {'-', [](Editor& e) { e.state.selection.currentPoint -= 1; stepCurrentPoint(e); }},
    {'7',
     [](Editor& e) {
       // Shift with a keypad key gives its digit, so 7 is shifted Home and 6, 4, 8 and 2 are the
       // shifted arrows. The centre is set before cursorToCentre, which takes the Cursor there.
       e.view.centreLon = e.document.header.originLon;
       e.view.centreLat = e.document.header.originLat;
       cursorToCentre(e);
     }},
    {'6', [](Editor& e) { moveCursor(e, -DigitStep, 0); }},
    {'4', [](Editor& e) { moveCursor(e, DigitStep, 0); }},
    {'8', [](Editor& e) { moveCursor(e, 0, DigitStep); }},
    {'2', [](Editor& e) { moveCursor(e, 0, -DigitStep); }},
    {UndoKey, undoLastChange},
    {RedoKey, redoLastChange},
};

constexpr ExtendedKey ExtendedKeys[] = {
    {KeyCode::PgUp, [](Editor& e) { changeRange(e, 2); }},
    {KeyCode::PgDn, [](Editor& e) { changeRange(e, 0.5f); }},
    {KeyCode::CtrlPgUp, [](Editor& e) { changeRange(e, 8); }},
    {KeyCode::CtrlPgDn, [](Editor& e) { changeRange(e, 0.125f); }},
    {KeyCode::Home, centreOnCursor},
    {KeyCode::End,
     [](Editor& e) {
       e.view.centreLon = e.document.header.mapCentreLon;
       e.view.centreLat = e.document.header.mapCentreLat;
       // End switches auto-centring off as well, whereas shifted Home leaves that setting as it
       // was.
       e.state.settings.autoCentre = false;
       cursorToCentre(e);
     }},
    {KeyCode::Right, [](Editor& e) { moveCursor(e, -ArrowStep, 0); }},
    {KeyCode::Left, [](Editor& e) { moveCursor(e, ArrowStep, 0); }},
    {KeyCode::Up, [](Editor& e) { moveCursor(e, 0, ArrowStep); }},
    {KeyCode::Down, [](Editor& e) { moveCursor(e, 0, -ArrowStep); }},
    {KeyCode::AltA,
     [](Editor& e) {
       // While a mouse calibration is under way Alt-A takes its next step, and no point is added
       // to the map.
       if (e.state.devices.mouseCalibrationStep > 0) {
         mouseCalibrationStep(e);
       } else {
         addPointAfterCurrent(e);
       }
     }},
    {KeyCode::AltU, usgsCdOverlay},
    {KeyCode::F1,
     [](Editor& e) {
       e.state.settings.moveOnlyClick = true;
       showPointInspector(e);
     }},
    {KeyCode::F3,
     [](Editor& e) {
       // With the borders shown, F3 and F4 adjust the border range instead of beginning a Feature.
       // F3 halves it down to 1 at the lowest: 3 becomes 1.5, then 1 rather than 0.75.
       if (e.state.screen.bordersShown) {
         e.state.settings.borderMinRange = std::max(e.state.settings.borderMinRange / 2, 1.0f);
         drawMapBorders(e);
       } else {
         hotkey(e, Cyan, "Stream");
       }
     }},
    {KeyCode::F4,
     [](Editor& e) {
       if (e.state.screen.bordersShown) {
         // Doubling stops at 1000, so 600 becomes 1000 and not 1200.
         e.state.settings.borderMinRange = std::min(e.state.settings.borderMinRange * 2, 1000.0f);
         showMapBorders(e);
       } else {
         hotkey(e, Red, "Red Rd");
       }
     }},
    {KeyCode::F5,
     [](Editor& e) { e.state.settings.slowTrackReplay = !e.state.settings.slowTrackReplay; }},
    {KeyCode::F6, [](Editor& e) { hotkey(e, Brown, "Brder"); }},
    {KeyCode::F7, [](Editor& e) { hotkey(e, LightGrey, "St"); }},
    {KeyCode::F8, [](Editor& e) { hotkey(e, DarkGrey, "RR"); }},
    {KeyCode::F9, setUpSerialMouse},
    {KeyCode::F10, [](Editor& e) { hotkey(e, LightGreen, "Interstate"); }},
    {KeyCode::ShiftF1, [](Editor& e) { hotkey(e, LightCyan, "Water"); }},
    {KeyCode::ShiftF2, [](Editor& e) { hotkey(e, LightRed, "Big Rd"); }},
    {KeyCode::ShiftF3, markCompressed},
    {KeyCode::ShiftF4,
     [](Editor& e) {
       e.state.settings.compressed = false;
       showStatusFlags(e);
     }},
    {KeyCode::ShiftF8, addReferenceMarker},
};

}  // namespace

void dispatchOrdinaryKey(Editor& editor) {
  const std::string& key = editor.state.turn.key;
  if (key.size() != 1) return;
  for (const OrdinaryKey& row : OrdinaryKeys) {
    if (row.key == key[0]) {
      // key refers to turn.key itself, which an action may clear or replace, as helpKey does.
      // Returning straight after the action keeps the loop from reading the changed key.
      row.action(editor);
      return;
    }
  }
}

void dispatchExtendedKey(Editor& editor) {
  const std::string& key = editor.state.turn.key;
  if (key.size() != 2 || key[0] != '\0') return;
  // Where char is signed, a code above 127 would come out negative, 132 as -124, and match no row;
  // the cast keeps it positive.
  const int code = static_cast<unsigned char>(key[1]);
  for (const ExtendedKey& row : ExtendedKeys) {
    if (row.code == code) {
      row.action(editor);
      return;
    }
  }
}
