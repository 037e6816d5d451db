/*
 * Reads the map list into its store, prints it as a paged table and draws the map borders.
 * readMaplist hands lines to takeMaplistLine, which passes over the header and turns the lines
 * after it into entries through parseMaplistEntry. The listing and the border display share
 * bordersShown: while it is false they read the list first, and once a read has set it they use
 * the stored entries.
 */
#include "editor/overlays/maplist.h"

#include <algorithm>
#include <cmath>

#include "editor/core/overlay_drawing.h"
#include "editor/core/prompts.h"
#include "map/number_text.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr int NumberedHeaderLines = 4;
constexpr std::string_view BeginLine = "* BEGIN *";
constexpr int EntriesPerPage = 36;      // a page break comes before every 36th entry
constexpr std::size_t ListedCommentLength = 43;
constexpr int ListCompleteColour = LightGreen;

// The text up to the next comma (or the end) and the position after that comma.
std::string_view nextField(std::string_view line, std::size_t& position, bool& hadComma) {
  // A used-up line keeps giving empty fields with hadComma false, so "A,39" yields a name, a
  // latitude and two empty fields.
  const std::size_t start = std::min(position, line.size());
  const std::size_t comma = line.find(',', start);
  hadComma = comma != std::string_view::npos;
  const std::size_t end = hadComma ? comma : line.size();
  position = hadComma ? comma + 1 : line.size();
  return line.substr(start, end - start);
}

void printPageHeader(Display& display) {
  clearScreen(display);
  printText(display,
            "MAPS in MAPLIST.map (*MAPS are suppressed)     [For now, use EDITOR to modify]", true);
  printText(display, "", true);
  printText(display, "MAP NAME      LATcen LONcen  RANGE COmments...", true);
  printText(display, "------------  ------ ------- ----- -----------", true);
}

}  // namespace

MaplistEntry parseMaplistEntry(std::string_view line) {
  MaplistEntry entry;
  std::size_t position = 0;
  bool hadComma = false;
  entry.listName = std::string(trimLeadingBlanks(nextField(line, position, hadComma)));
  float* const numbers[] = {&entry.listLat, &entry.listLon, &entry.listRange};
  // After the loop hadComma and position describe the range field. For "BAY, 39.2, 76.4, 60,
  // Harbour" position stands after the fourth comma and the comment is " Harbour"; its leading
  // blank stays until the listing trims it.
  for (float* number : numbers) {
    *number = static_cast<float>(readNumber(nextField(line, position, hadComma)));
  }
  // The comment is the rest of the line after the range's comma; without that comma, none.
  if (hadComma) entry.listComment = std::string(line.substr(position));
  return entry;
}

bool takeMaplistLine(MaplistReading& reading, MaplistStore& store, std::string_view line) {
  if (store.maplistCount >= MaplistEntryLimit) return false;
  reading.lineNumber += 1;
  if (!reading.begun) {
    if (reading.lineNumber < NumberedHeaderLines) return true;
    std::string_view candidate = line;
    // A fourth line such as "5,* BEGIN *" ends the header at once, because what follows the comma
    // is compared. Without a comma the candidate is empty and the header goes on.
    if (reading.lineNumber == NumberedHeaderLines) {
      // The fourth line's number is read as a field; the rest of the line counts as a line.
      std::size_t position = 0;
      bool hadComma = false;
      nextField(line, position, hadComma);
      candidate = line.substr(position);
    }
    // The whole line must match exactly; with a trailing blank it would still count as header.
    reading.begun = candidate == BeginLine;
    return true;
  }
  const MaplistEntry entry = parseMaplistEntry(line);
  const int n = store.maplistCount + 1;
  store.listName[n] = entry.listName;
  store.listLat[n] = entry.listLat;
  store.listLon[n] = entry.listLon;
  store.listRange[n] = entry.listRange;
  store.listComment[n] = entry.listComment;
  // A starred map is stored and listed but left out of the count that readMaplist checks against
  // MaplistLimit. A line without a name counts as active.
  if (entry.listName.empty() || entry.listName[0] != '*') store.activeCount += 1;
  store.maplistCount = n;
  // Tells the caller to stop as soon as the last free entry is filled, without another line being
  // read.
  return store.maplistCount < MaplistEntryLimit;
}

float cutToHundredths(float value) {
  // Cut from the value as its number text reads, so that a float just below its decimal
  // (-76.4 held as -76.40000153) is not cut a hundredth too far; the small allowance stays
  // far below what two decimals show.
  const double shown = readNumber(numberText(value));
  // 39.2888 becomes 3928.88, then 3928, then 39.28. Rounding is downwards, so -76.405 gives
  // -76.41. The allowance is needed because 0.29 * 100 comes out just below 29 in binary and would
  // otherwise be cut to 0.28.
  return static_cast<float>(std::floor(shown * 100 + 1e-6) / 100);
}

void readMaplist(Editor& editor) {
  EditorState& state = editor.state;
  Platform& platform = editor.platform;
  Display& display = platform.display;
  const std::string answer =
      askLine(editor, "Enter FileSpec for MAPLIST (" + state.files.maplistFileName + ")");
  // Kept before the file is tried, so a name that fails to open is still the one offered next
  // time.
  if (!answer.empty()) state.files.maplistFileName = answer;

  InputFile file;
  state.turn.lastErrorNumber = 0;
  if (!openInput(platform, file, state.files.maplistFileName)) {
    state.turn.lastErrorNumber = 0;
    return;
  }
  MaplistStore& store = editor.overlays.maplist;
  // Emptied once the file is open, so a failed open leaves the earlier entries in place.
  store.maplistCount = 0;
  store.activeCount = 0;
  MaplistReading reading;
  std::string line;
  while (readLineBytes(platform, file, line)) {
    if (!takeMaplistLine(reading, store, line)) break;
  }
  closeInput(file);
  state.turn.lastErrorNumber = 0;
  state.screen.bordersShown = true;

  // This is a warning and drops nothing: the entries past the limit stay in the store.
  if (store.activeCount > MaplistLimit) {
    clearScreen(display);
    moveTextCursor(display, 2, 5);
    printText(display,
              "WARNING: Too many ACTIVE MAPS (more than" +
                  paddedNumberText(static_cast<float>(MaplistLimit)) +
                  ") in MAPLIST.map file for VIKO",
              true);
    moveTextCursor(display, 4, 10);
    printText(display, "Use EDITOR to suppress mapnames with an (*) that you don't need.", true);
    askKey(editor, "HIT");
  }
}

void listMaplist(Editor& editor) {
  // When this read fails the listing still goes on, with whatever the store holds.
  if (!editor.state.screen.bordersShown) readMaplist(editor);
  Display& display = editor.platform.display;
  const MaplistStore& store = editor.overlays.maplist;
  printPageHeader(display);
  const int count = std::min(store.maplistCount, MaplistEntryLimit);
  for (int n = 1; n <= count; ++n) {
    // The break comes before entry n is printed, so the first page holds entries 1 to 35 and the
    // second 36 to 71.
    if (n % EntriesPerPage == 0) {
      askKey(editor, "HIT");
      printPageHeader(display);
    }
    printText(display, store.listName[n], false);
    tabToColumn(display, 14);
    printText(display, paddedNumberText(cutToHundredths(store.listLat[n])), false);
    tabToColumn(display, 21);
    printText(display, paddedNumberText(cutToHundredths(store.listLon[n])), false);
    tabToColumn(display, 29);
    printText(display, paddedNumberText(store.listRange[n]), false);
    tabToColumn(display, 36);
    const std::string_view comment = trimLeadingBlanks(store.listComment[n]);
    printText(display, comment.substr(0, ListedCommentLength), true);
  }
  showStatusLine(editor, QuestionRow, "LIST COMPLETE. CONTINUE WITH NEXT VELDOR COMMAND...",
                 ListCompleteColour);
}

void showMapBorders(Editor& editor) {
  if (!editor.state.screen.bordersShown) readMaplist(editor);
  editor.state.screen.screenMode = ScreenMode::show;
  drawMapBorders(editor);
}
