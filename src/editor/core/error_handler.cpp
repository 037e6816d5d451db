#include "editor/core/error_handler.h"

#include "editor/core/prompts.h"
#include "map/number_text.h"

namespace {

void say(Editor& editor, std::string_view text, bool endLine) {
  printText(editor.platform.display, text, endLine);
}

// Shows the number, waits for Enter and abandons the running command; the main-loop entry
// catches this, centres the cursor and redraws. Nothing of the map in memory is undone.
[[noreturn]] void abandonBeyondRepair(Editor& editor, int number) {
  say(editor, "", true);
  say(editor, "Error beyond repair. Number = " + paddedNumberText(static_cast<float>(number)), true);
  say(editor, "Hit ENTER to resume", false);
  say(editor, "? ", false);
  enterLine(editor.platform);
  throw AbandonCommand{};
}

void closeDevices(Editor& editor) {
  closeSerial(editor.platform);
  editor.state.devices.digitizerOpen = false;
  editor.state.devices.mouseOpen = false;
}

}  // namespace

void handleError(Editor& editor, int number) {
  EditorState& state = editor.state;
  state.turn.lastErrorNumber = number;
  switch (number) {
    case DeviceIoError:
    case CommBufferOverflow:
      // The caller's next poll retries; a device that keeps failing is closed and the command
      // abandoned after a limit, so the loop does not fail on it for ever. While a save writes,
      // the error is the file's: the save asks for the name again, the serial count is not met.
      if (!state.turn.saveInProgress && ++state.turn.serialRetryCount > SerialRetryLimit) {
        state.turn.serialRetryCount = 0;
        closeDevices(editor);
        abandonBeyondRepair(editor, number);
      }
      say(editor, number == DeviceIoError ? "  I/O-error-User-logoff" : "  Comm-buffer-overflow",
          false);
      return;
    case FileNotFound:
      printMessageLine(editor, "  file-" + editor.platform.files.lastOpenedName + "-not-found");
      closeDevices(editor);
      return;
    case BadFileName:
    case BadFileNameOrNumber:
    case FileAlreadyOpen:
      // A save that fails on its name asks for the name again: it says why, so the question does
      // not come back as if nothing had happened.
      if (state.turn.saveInProgress) printMessageLine(editor, " BAD FILE NAME!...");
      return;
    case InputPastEnd:
      return;
    case SyntaxErrorNumber:
      say(editor, "SYNTAX-error", true);
      abandonBeyondRepair(editor, number);
    case PermissionDenied:
      printMessageLine(editor, " WRITE PROTECTED!...");
      return;
    case PathNotFound:
      printMessageLine(editor, "Wrong Path!");
      return;
    case DiskNotReady:
      printMessageLine(editor, "no disk!");
      return;
    default:
      break;
  }
  // While a save writes its file, every failure is reported and the save asks for the name
  // again, so a full disk or a broken device never ends the save as if it had worked.
  if (state.turn.saveInProgress) {
    if (number == DiskFull) {
      printMessageLine(editor, " DISK FULL!...");
    } else {
      printMessageLine(editor, "  Cannot write the file. Error" +
                                paddedNumberText(static_cast<float>(number)));
    }
    return;
  }
  abandonBeyondRepair(editor, number);
}

void installErrorHandler(Editor& editor) {
  editor.platform.errors.handler = [&editor](int number) { handleError(editor, number); };
}
