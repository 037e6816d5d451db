#include "editor/core/map_files.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/core/error_handler.h"
#include "editor/core/listings.h"
#include "editor/core/map_drawing.h"
#include "editor/core/new_map.h"
#include "editor/core/prompts.h"
#include "editor/core/recovery_journal.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "map/map_codec.h"
#include "map/number_text.h"
#include "platform/text.h"

namespace {

// Clears the save flag however the save ends, an abandoned command included.
struct SaveInProgress {
  explicit SaveInProgress(EditorState& s) : state(s) { state.turn.saveInProgress = true; }
  ~SaveInProgress() { state.turn.saveInProgress = false; }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
  EditorState& state;
};

// No map the stores can hold comes near this size; reading stops there, so a device or a huge
// file named at the load question (an endless /dev/zero) cannot fill the memory.
constexpr std::size_t MaxMapFileBytes = std::size_t{4} << 20;
constexpr std::size_t MapReadChunkBytes = std::size_t{64} << 10;

// Reads the file, at most MaxMapFileBytes of it (`cut` tells when more was there); false when it
// cannot be opened or read (the handler has said why).
bool readMapFile(Editor& editor, std::string& bytes, bool& cut) {
  EditorState& state = editor.state;
  state.turn.lastErrorNumber = 0;
  bytes.clear();
  cut = false;
  InputInProgress input;
  if (!openInput(editor.platform, input.file, state.files.mapFileName) ||
      state.turn.lastErrorNumber != 0) {
    return false;
  }
  while (state.turn.lastErrorNumber == 0 && !atEnd(input.file)) {
    if (bytes.size() >= MaxMapFileBytes) {
      cut = true;
      break;
    }
    bytes += readByteCount(editor.platform, input.file,
                           std::min(MapReadChunkBytes, MaxMapFileBytes - bytes.size()));
  }
  // A read failure that ended the file early is the load's failure, not a short map.
  if (input.file.pendingError != 0) {
    const int number = input.file.pendingError;
    input.file.pendingError = 0;
    reportError(editor.platform, number);
  }
  return state.turn.lastErrorNumber == 0;
}

}  // namespace

bool takeLoadedMap(Editor& editor, std::string_view bytes) {
  EditorState& state = editor.state;
  const MapDecodeResult result = decodeMap(bytes, editor.document);
  if (result.notAMap) {
    clearDocument(editor.document);
    state.turn.loadProblem = result.problem;
    return false;
  }
  state.settings.compressed = result.compressed;
  if (result.generatedMap) state.settings.redrawOn = false;
  setViewForMap(editor);
  // A map without a usable range still gets a view to work in.
  const float mapRange = editor.document.header.mapRange;
  if (!(mapRange > 0) || !std::isfinite(editor.view.range) || !(editor.view.range > 0)) {
    editor.view.range = 1;
  }
  state.selection.currentPoint = 2;
  state.selection.currentFeature = 1;
  state.modifiedCount = 0;
  state.turn.loadProblem = result.problem;
  if (!result.problem.empty()) showStatusLine(editor, AnswerRow, result.problem, LightRed);
  return true;
}

namespace {

// The output file is closed, and an unfinished temporary file removed, however writing ends.
struct OutputInProgress {
  OutputInProgress() = default;
  ~OutputInProgress() { abandonOutput(file); }
  OutputInProgress(const OutputInProgress&) = delete;
  OutputInProgress& operator=(const OutputInProgress&) = delete;
  OutputFile file;
};

// Writes the whole map through a temporary file; true when the file is complete and in place.
bool writeMapFile(Editor& editor, const std::string& name, const std::string& bytes) {
  EditorState& state = editor.state;
  SaveInProgress guard(state);
  state.turn.lastErrorNumber = 0;
  OutputInProgress output;
  if (!openOutput(editor.platform, output.file, name, WriteMode::safeReplace) ||
      state.turn.lastErrorNumber != 0) {
    return false;
  }
  if (!writeBytes(editor.platform, output.file, bytes) || state.turn.lastErrorNumber != 0) {
    return false;
  }
  return closeOutput(editor.platform, output.file) && state.turn.lastErrorNumber == 0;
}

void showCautionPage(Editor& editor) {
  Display& display = editor.platform.display;
  clearScreen(display);
  moveTextCursor(display, 9, 29);
  printText(display, "CAUTION!", true);
  printText(display, "", true);
  printText(display, "", true);
  const MapDocument& document = editor.document;
  if (document.pointCount > HostPointLimit) {
    printText(display,
              "            The number of points," +
                  paddedNumberText(static_cast<float>(document.pointCount)) + "is greater than" +
                  paddedNumberText(static_cast<float>(HostPointLimit)),
              true);
  }
  if (document.labelCount > HostLabelLimit) {
    printText(display,
              "            The number of LABELS," +
                  paddedNumberText(static_cast<float>(document.labelCount)) + "is greater than" +
                  paddedNumberText(static_cast<float>(HostLabelLimit)),
              true);
  }
  moveTextCursor(display, 18, 12);
  printText(display, " Therefore this map will not work with VIKO (yet) ", false);
  askKey(editor, "HIT");
}

}  // namespace

std::string completeLoadName(std::string_view typed, std::string_view directory) {
  std::string name(typed);
  const std::size_t dot = name.find('.', 2);
  if (dot == std::string::npos) name += ".MAP";
  // "/" separates directories as "\" does (names typed in the host's form).
  if (name.find_first_of("\\/") == std::string::npos && name.find(':') == std::string::npos) {
    name.insert(0, directory);
  }
  return name;
}

std::string rememberedDirectory(std::string_view fileName, std::string_view directory) {
  const std::size_t slash = fileName.find_last_of("\\/");
  if (slash == std::string_view::npos || slash == 0) return std::string(directory);
  return std::string(fileName.substr(0, slash + 1));
}

std::string completeSaveName(std::string_view typed, std::string_view lastName) {
  if (typed.empty()) return std::string(lastName);
  std::string name(typed);
  // A drive or a directory alone, such as C:\, names no file: it stays as typed and is refused
  // as a bad name rather than becoming a hidden ".map" there.
  const bool namesAFile = !isDosSeparator(name.back()) && !(name.size() == 2 && hasDosDrive(name));
  if (namesAFile && name.find('.') == std::string::npos) name += ".map";
  return name;
}

void loadMap(Editor& editor) {
  EditorState& state = editor.state;
  for (;;) {
    // The map named on the command line answers the first question, as if typed there.
    std::string answer = std::exchange(state.files.mapArgument, {});
    upperCase(answer);
    if (answer.empty()) {
      answer = askLine(
          editor, " MAP FILENAME, or NEW, ? for list, or Q to quit)" + state.files.mapDirectory);
    }
    if (answer.empty()) continue;
    if (answer == "Q") {
      closeSerial(editor.platform);
      throw ProgramExit{0};
    }
    if (answer == "?") {
      listMapFiles(editor);
      continue;
    }
    if (answer == "NEW") {
      state.turn.lastCommand = "NEW";
      setUpNewMap(editor);
      return;
    }
    const float started = secondsSinceMidnight(editor.platform);
    state.files.mapFileName = completeLoadName(answer, state.files.mapDirectory);
    std::string bytes;
    bool cut = false;
    if (!readMapFile(editor, bytes, cut)) {
      // The handler has shown why; the question comes back. The empty line is left out on the
      // last row, where it would scroll the message up under the question.
      state.turn.lastErrorNumber = 0;
      Display& display = editor.platform.display;
      if (display.cursorRow < textRowCount(display)) printText(display, "", true);
      continue;
    }
    state.files.mapDirectory =
        rememberedDirectory(state.files.mapFileName, state.files.mapDirectory);
    showStatusLine(editor, QuestionRow, " Loading " + state.files.mapFileName + "...", LightGreen);
    if (!takeLoadedMap(editor, bytes)) {
      // Not a map: say so under the question, which comes back.
      std::string message = "  " + state.turn.loadProblem;
      state.turn.loadProblem.clear();
      message.resize(TextColumns, ' ');
      Display& display = editor.platform.display;
      moveTextCursor(display, 42, 1);
      printText(display, message, false);
      showStatusLine(editor, QuestionRow, "", Black);
      continue;
    }
    // The cut is the cause of whatever else the load met at the end of what was read.
    if (cut) {
      state.turn.loadProblem = "Map file too large: only its first " +
                               numberText(static_cast<float>(MaxMapFileBytes)) + " bytes were read";
      showStatusLine(editor, AnswerRow, state.turn.loadProblem, LightRed);
    }
    state.files.loadSeconds = secondsSinceMidnight(editor.platform) - started;
    noteLoadedMap(editor, bytes);
    return;
  }
}

void saveMap(Editor& editor) {
  EditorState& state = editor.state;
  const std::string nameBefore = state.files.mapFileName;
  // Points outside the COMPRESSED frame cannot be written in it: the map is saved ASCII and the
  // user is told so, rather than the flag claiming a form the file does not have.
  if (state.settings.compressed && !canCompress(editor.document)) {
    state.settings.compressed = false;
    showStatusLine(editor, QuestionRow, "POINTS OUT OF RANGE.  CANNOT COMPRESS", LightRed);
  }
  for (;;) {
    std::string answer;
    if (!askLineOrEscape(editor, "Enter file name to save (" + state.files.mapFileName + ")",
                         answer)) {
      state.files.mapFileName = nameBefore;
      state.turn.notice = " The map was NOT saved.";
      showStatusLine(editor, AnswerRow, state.turn.notice, LightRed);
      beep(editor, AttentionBeep);
      return;
    }
    const std::string name = completeSaveName(answer, state.files.mapFileName);
    if (name.empty()) continue;  // no name to save under yet
    state.files.mapFileName = name;
    showStatusLine(editor, QuestionRow, "Saving map to file named " + name + " ...", LightGreen);
    const std::string bytes = encodeMap(editor.document, state.settings.compressed);
    if (writeMapFile(editor, name, bytes)) {
      noteSavedMap(editor, bytes);
      break;
    }
    // The handler has shown why; the old file is untouched and the changes are still counted.
    // The question comes back with the name just tried, so Enter tries it again.
    state.turn.lastErrorNumber = 0;
  }
  Display& display = editor.platform.display;
  moveTextCursor(display, textRowCount(display) - 1, 1);
  state.modifiedCount = 0;
  if (editor.document.pointCount > HostPointLimit || editor.document.labelCount > HostLabelLimit) {
    showCautionPage(editor);
  }
}

void quitEditor(Editor& editor) {
  EditorState& state = editor.state;
  clearScreen(editor.platform.display);
  beep(editor, AttentionBeep);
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
  removeMapJournal(editor);
  closeSerial(editor.platform);
  throw ProgramExit{0};
}

void markCompressed(Editor& editor) {
  EditorState& state = editor.state;
  state.settings.compressed = true;
  if (canCompress(editor.document)) {
    state.modifiedCount += 1;
  } else {
    moveTextCursor(editor.platform.display, 20, 10);
    state.settings.compressed = false;
    printText(editor.platform.display, "POINTS OUT OF RANGE.  CANNOT COMPRESS", false);
  }
  showStatusFlags(editor);
}
