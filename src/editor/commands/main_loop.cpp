#include "editor/commands/main_loop.h"

#include <cmath>

#include "editor/commands/command_steps.h"
#include "editor/commands/host_mouse_moves.h"
#include "editor/commands/key_tables.h"
#include "editor/core/map_drawing.h"
#include "editor/devices/digitizer.h"
#include "editor/devices/serial_mouse.h"
#include "editor/editing/edit_lock.h"
#include "editor/editing/point_editing.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "map/map_codec.h"
#include "map/number_text.h"

namespace {

constexpr int LockLineColour = Yellow;
// A turn reads the device once more than this many bytes have come: a tablet line, a mouse report.
constexpr int DigitizerPollBytes = 9;
constexpr int MousePollBytes = 2;

void pollDigitizer(Editor& editor) {
  EditorState& state = editor.state;
  if (!readDigitizerPoint(editor)) return;
  const int button = static_cast<int>(editor.digitizer.digitizerButton);
  if (button == 3 || state.settings.moveOnlyClick) {
    showCursorReadout(editor);
    showPointInspector(editor);
  } else if (button == 1) {
    state.turn.key = extendedKey(KeyCode::F4);
  } else if (button == 2) {
    state.turn.key = extendedKey(KeyCode::F7);
  } else {
    showCursorReadout(editor);
    addPointAfterCurrent(editor);
  }
}

// While locked only A, D, L and M are edit commands; each one consumes the key.
void applyEditLock(Editor& editor) {
  EditorState& state = editor.state;
  showStatusLine(editor, QuestionRow,
                 "*** EDIT IS LOCKED ON ***  |  COMMANDS ARE:  ADD,  DELETE,  LOCKoff,  MOVE",
                 LockLineColour);
  if (state.turn.key == "A") {
    addPointAfterCurrent(editor);
    state.turn.key.clear();
  }
  if (state.turn.key == "D") {
    deleteCurrentPoint(editor);
    state.turn.key.clear();
  }
  if (state.turn.key == "L") {
    toggleEditLock(editor);
    state.turn.key.clear();
  }
  if (state.turn.key == "M") {
    movePointToCursor(editor);
    if (state.settings.redrawOn) redrawMap(editor);
    state.turn.key.clear();
  }
}

// Enter places a label that waits to be moved. The redraw ends with the cursor readout, which
// consumes the key; a frozen display does not redraw, so the Enter then goes on to the search.
void placePendingLabel(Editor& editor) {
  EditorState& state = editor.state;
  if (state.turn.key != "\r" || !state.selection.pendingLabelMove) return;
  MapDocument& document = editor.document;
  if (state.selection.currentLabel >= 1 && state.selection.currentLabel <= document.labelCount) {
    document.labelLat[state.selection.currentLabel] = editor.cursor.cursorLat;
    document.labelLon[state.selection.currentLabel] = editor.cursor.cursorLon;
  }
  state.selection.pendingLabelMove = false;
  redrawMap(editor);
  if (!state.screen.displayFrozen) state.turn.key.clear();
}

// The key of this turn (or of a wheel turn) through the lock, the label move and the key tables.
void takeKey(Editor& editor) {
  EditorState& state = editor.state;
  upperCaseKey(state.turn.key);
  state.turn.lastCommand = state.turn.key;
  startCommandStep(editor);
  if (state.editLocked) applyEditLock(editor);
  placePendingLabel(editor);
  dispatchOrdinaryKey(editor);
  dispatchExtendedKey(editor);
  // A warning that the command's closing redraw would have painted over.
  if (!state.turn.notice.empty()) {
    showStatusLine(editor, AnswerRow, state.turn.notice, LightRed);
    state.turn.notice.clear();
  }
  endCommandStep(editor);
}

// The device has sent enough for the next turn to act on: a wait would sleep through it, since
// a wait ends only on new bytes.
bool deviceReportWaiting(Editor& editor) {
  const auto buffered = static_cast<int>(editor.platform.serial.buffer.size());
  return (editor.state.devices.digitizerOpen && buffered > DigitizerPollBytes) ||
         (editor.state.devices.mouseOpen && buffered > MousePollBytes);
}

}  // namespace

void mainLoopTurn(Editor& editor) {
  EditorState& state = editor.state;
  Platform& platform = editor.platform;
  state.turn.lastErrorNumber = 0;
  state.turn.key.clear();
  startTurnStep(editor);
  followHostMouseWhenFree(editor);
  if (state.devices.digitizerOpen && pendingBytes(platform) > DigitizerPollBytes) {
    pollDigitizer(editor);
  }
  if (state.devices.mouseOpen && pendingBytes(platform) > MousePollBytes) readMousePacket(editor);
  if (state.turn.key.empty()) state.turn.key = pollCommandKey(platform);
  if (!state.turn.key.empty()) {
    takeKey(editor);
  } else if (!takeHostMouse(editor, takeKey)) {
    if (state.turn.lastErrorNumber == 0) state.turn.serialRetryCount = 0;
    if (!deviceReportWaiting(editor)) waitForInput(platform);
    return;
  }
  if (state.turn.lastErrorNumber == 0) state.turn.serialRetryCount = 0;
}
