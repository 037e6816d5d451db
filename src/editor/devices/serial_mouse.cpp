/*
 * Opens a serial mouse and turns its three-byte reports into cursor movement and keys.
 * setUpSerialMouse fills the two degrees-per-count scales that readMousePacket multiplies by, and
 * a button press is handed on as a key in state.turn. For the poor-man's mode setUpPointingDevice
 * shows the steps and starts a countdown, during which mouseCalibrationStep replaces the scales.
 */
#include "editor/devices/serial_mouse.h"

#include <initializer_list>

#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "editor/devices/digitizer.h"

namespace {

constexpr int InstructionRow = 6;
// Must match the highest case in mouseCalibrationStep, which counts 4, 3, 2, 1: latitude marks
// first, then longitude marks.
constexpr int CalibrationPresses = 4;

}  // namespace

std::string mouseSettingsText(std::string_view portAnswer) {
  // The answer goes in unchecked, so the caller must have narrowed it to "1" or "2"; "2" gives
  // "com2:1200,n,8,1,CS0,DS0,CD0".
  return "com" + std::string(portAnswer) + ":1200,n,8,1,CS0,DS0,CD0";
}

void setUpPointingDevice(Editor& editor) {
  if (askLine(editor, "Select (P)oor-Man's-Mouse-Mode or (D)igitizer [D]") != "P") {
    setUpDigitizer(editor);
    redrawMap(editor);
    return;
  }
  if (!editor.state.devices.mouseOpen) setUpSerialMouse(editor);
  Display& display = editor.platform.display;
  clearScreen(display);
  moveTextCursor(display, InstructionRow, 1);
  for (std::string_view line :
       {"POOR-MANS-MOUSE-MODE  (Digitizer)", "",
        "You must first calibrate the mouse to actual LAT/LONG movements.",
        "Perform the following steps in sequence.  If you mess up, START PROGRAM OVER!", "",
        "During this process, ignore the cursor on the screen.", "",
        "Lift and move mouse to a low LATITUDE mark.  Hit left button.",
        "     move mouse carefully up to an UPPER LATTITUDE mark.  Hit left button.", "",
        "Lift and move mouse to a right LONGITUDE mark.  Hit left button.",
        "     move mouse carefully to a LEFT LONGITUDE mark.  Hit left button."}) {
    printText(display, line, true);
  }
  // The next four left-button presses are calibration steps, not points.
  editor.state.devices.mouseCalibrationStep = CalibrationPresses;
}

void setUpSerialMouse(Editor& editor) {
  EditorState& state = editor.state;
  const std::string answer = askLine(editor, "Mouse on COM 1, 2 or None");
  if (answer != "1" && answer != "2") return;
  // The port already open (error 55, carried on): a second F9 leaves the open mouse as it is; a
  // digitizer on the port keeps it, since mouse reports cannot be read at its settings.
  if (!openSerial(editor.platform, mouseSettingsText(answer))) {
    if (state.devices.digitizerOpen) {
      showStatusLine(editor, AnswerRow, " The digitizer already uses the port: no mouse set-up.",
                     LightRed);
    }
    return;
  }
  state.devices.mouseOpen = true;
  printMessageLine(editor, "Left button is EDIT-ADD.  Right button is FIND.");
  printMessageLine(editor, "");
  // Degrees per count: at 100 pixels per degree one count moves the cursor 0.01 degree.
  // mouseCalibrationStep multiplies the cursor's travel by screenPerDegree to get the counts back
  // from this starting scale.
  state.devices.mouseLonScale = state.devices.mouseLatScale = 1 / editor.view.screenPerDegree;
}

void readMousePacket(Editor& editor) {
  Platform& platform = editor.platform;
  EditorState& state = editor.state;
  // An empty read counts as 0, which cannot start a report and as a movement byte means no
  // movement.
  const auto take = [&platform]() {
    const std::string byte = readBytes(platform, 1);
    return byte.empty() ? 0 : static_cast<int>(static_cast<unsigned char>(byte[0]));
  };
  // A byte that does not start a report is dropped; a later turn finds the next report.
  const int first = take();
  if (first <= 191) return;
  int buttons = first - 192;
  const int second = take();
  int dx = second > 127 ? second - 128 : 0;
  const int third = take();
  int dy = third > 127 ? third - 128 : 0;
  // Movement is a six-bit signed number: a byte of 189 gives 61, which becomes -3.
  if (dx > 31) dx -= 64;
  if (dy > 31) dy -= 64;
  // Longitude grows to the left here, so a positive dx lowers it.
  editor.cursor.cursorLon -= static_cast<float>(dx) * state.devices.mouseLonScale;
  editor.cursor.cursorLat -= static_cast<float>(dy) * state.devices.mouseLatScale;
  showCursorReadout(editor);
  if (buttons > 31) {
    buttons -= 32;
    state.turn.key = extendedKey(KeyCode::AltA);
  }
  // Tested after the left button so that Enter replaces Alt-A when both are down: 240 leaves 48,
  // then 16.
  if (buttons > 15) {
    buttons -= 16;
    state.turn.key = "\r";
  }
}
