#include "editor/commands/main_loop.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "editor/commands/menus.h"
#include "editor/devices/digitizer.h"
#include "editor/editing/point_editing.h"
#include "editor/core/map_files.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "map/map_codec.h"
#include "map/number_text.h"

namespace {

constexpr auto IdleSleep = std::chrono::milliseconds(5);
constexpr int LockLineColour = 14;

void pollDigitizer(Editor& editor) {
  EditorState& state = editor.state;
  const int button = readDigitizerPoint(editor);
  if (button == 3 || state.moveOnlyClick) {
    showCursorReadout(editor);
    showPointInspector(editor);
  } else if (button == 1) {
    state.key = extendedKey(KeyCode::F1 + 3);  // F4
  } else if (button == 2) {
    state.key = extendedKey(KeyCode::F1 + 6);  // F7
  } else {
    showCursorReadout(editor);
    addPointAfterCurrent(editor);
  }
}

// While locked only A, D, L and M are edit commands; each one consumes the key.
void applyEditLock(Editor& editor) {
  EditorState& state = editor.state;
  showStatusLine(editor, 43,
                 "*** EDIT IS LOCKED ON ***  |  COMMANDS ARE:  ADD,  DELETE,  LOCKoff,  MOVE",
                 LockLineColour);
  if (state.key == "A") {
    addPointAfterCurrent(editor);
    state.key.clear();
  }
  if (state.key == "D") {
    deleteCurrentPoint(editor);
    state.key.clear();
  }
  if (state.key == "L") {
    toggleEditLock(editor);
    state.key.clear();
  }
  if (state.key == "M") {
    movePointToCursor(editor);
    if (state.redrawOn) redrawMap(editor);
    state.key.clear();
  }
}

// Enter places a label that waits to be moved. The redraw ends with the cursor readout, which
// consumes the key; a frozen display does not redraw, so the Enter then goes on to the search.
void placePendingLabel(Editor& editor) {
  EditorState& state = editor.state;
  if (state.key != "\r" || !state.pendingLabelMove) return;
  MapDocument& document = editor.document;
  if (state.currentLabel >= 1 && state.currentLabel <= document.labelCount) {
    document.labelLat[state.currentLabel] = editor.cursor.cursorLat;
    document.labelLon[state.currentLabel] = editor.cursor.cursorLon;
  }
  state.pendingLabelMove = false;
  redrawMap(editor);
  if (!state.displayFrozen) state.key.clear();
}

}  // namespace

void mainLoopTurn(Editor& editor) {
  EditorState& state = editor.state;
  Platform& platform = editor.platform;
  state.lastErrorNumber = 0;
  state.key.clear();
  if (state.digitizerOpen && pendingBytes(platform) > 9) pollDigitizer(editor);
  if (state.mouseOpen && pendingBytes(platform) > 2) readMousePacket(editor);
  if (state.key.empty()) state.key = pollKey(platform);
  if (state.key.empty()) {
    if (state.lastErrorNumber == 0) state.serialRetryCount = 0;
    std::this_thread::sleep_for(IdleSleep);
    return;
  }
  upperCaseKey(state.key);
  state.lastCommand = state.key;
  if (state.editLocked) applyEditLock(editor);
  placePendingLabel(editor);
  dispatchOrdinaryKey(editor);
  dispatchExtendedKey(editor);
  // A warning that the command's closing redraw would have painted over.
  if (!state.notice.empty()) {
    showStatusLine(editor, 41, state.notice, 12);
    state.notice.clear();
  }
  if (state.lastErrorNumber == 0) state.serialRetryCount = 0;
}

void quitEditor(Editor& editor) {
  EditorState& state = editor.state;
  clearScreen(editor.platform.display);
  beep(editor, 1);
  if (askKey(editor, "Really quit VELDOR (Y/N) [Y]") == "N") {
    redrawMap(editor);
    return;
  }
  if (state.modifiedCount != 0) {
    const std::string question = "**** MAP HAS BEEN MODIFIED" +
                                 signedNumberText(static_cast<float>(state.modifiedCount)) +
                                 "TIMES BUT NOT SAVED!!!  SAVE NOW? (Y)";
    if (askKey(editor, question) != "N") {
      saveMap(editor);
      // A save that was given up leaves the changes in memory: back to the map, nothing lost.
      if (state.modifiedCount != 0) {
        redrawMap(editor);
        return;
      }
    }
  }
  closeSerial(editor.platform);
  throw ProgramExit{0};
}

void toggleEditLock(Editor& editor) {
  EditorState& state = editor.state;
  state.editLocked = !state.editLocked;
  drawLockFrame(editor, state.editLocked ? 15 : 0);
  if (!state.editLocked) showMapStatus(editor);
}

void readMousePacket(Editor& editor) {
  Platform& platform = editor.platform;
  EditorState& state = editor.state;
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
  if (dx > 31) dx -= 64;
  if (dy > 31) dy -= 64;
  editor.cursor.cursorLon -= static_cast<float>(dx) * state.mouseLonScale;
  editor.cursor.cursorLat -= static_cast<float>(dy) * state.mouseLatScale;
  showCursorReadout(editor);
  if (buttons > 31) {
    buttons -= 32;
    state.key = extendedKey(KeyCode::AltA);
  }
  if (buttons > 15) {
    buttons -= 16;
    state.key = "\r";
  }
}

namespace {

// A calibrated scale, or the old one when the marks gave none (clicked without moving between
// them): a scale of infinity would send the cursor off the earth at the next mouse report.
void setCalibratedScale(Editor& editor, float& scale, float scaleFound) {
  if (std::isfinite(scaleFound)) {
    scale = scaleFound;
  } else {
    showStatusLine(editor, 41, " No movement between the two marks: the old scale is kept", 12);
  }
}

}  // namespace

void mouseCalibrationStep(Editor& editor) {
  EditorState& state = editor.state;
  Cursor& cursor = editor.cursor;
  const float s = editor.view.screenPerDegree;
  switch (state.mouseCalibrationStep) {
    case 4:
      state.calibrationLowLat = cursor.cursorLat;
      break;
    case 3: {
      beep(editor, 1);
      const float degrees =
          static_cast<float>(readNumber(askLine(editor, "Enter total LAT moved in Degrees")));
      setCalibratedScale(editor, state.mouseLatScale,
                         degrees / ((cursor.cursorLat - state.calibrationLowLat) * s));
      break;
    }
    case 2:
      state.calibrationRightLon = cursor.cursorLon;
      break;
    case 1: {
      beep(editor, 1);
      const float degrees =
          static_cast<float>(readNumber(askLine(editor, "Enter total LONG moved in Degrees")));
      setCalibratedScale(editor, state.mouseLonScale,
                         degrees / ((cursor.cursorLon - state.calibrationRightLon) * s));
      break;
    }
    default:
      break;
  }
  state.mouseCalibrationStep -= 1;
}

void markCompressed(Editor& editor) {
  EditorState& state = editor.state;
  state.compressed = true;
  if (canCompress(editor.document)) {
    state.modifiedCount += 1;
  } else {
    moveTextCursor(editor.platform.display, 20, 10);
    state.compressed = false;
    printText(editor.platform.display, "POINTS OUT OF RANGE.  CANNOT COMPRESS", false);
  }
  showStatusFlags(editor);
}
