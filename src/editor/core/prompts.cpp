#include "editor/core/prompts.h"

#include <algorithm>

#include "map/number_text.h"
#include "platform/text.h"

namespace {

constexpr int QuestionColour = Yellow;

// Row texts are always written as exactly one full row, so they replace what was there.
std::string fullRow(std::string_view text) {
  std::string row(text.substr(0, std::min<std::size_t>(text.size(), TextColumns)));
  row.resize(TextColumns, ' ');
  return row;
}

// The frame around row 41 or 43 (any other row gets row 43's): the full width, from two pixels
// above the row's 8-pixel cells to one below them.
void drawRowFrame(Editor& editor, int row, int colour) {
  constexpr int CellHeight = 8;
  const int framedRow = row == AnswerRow ? AnswerRow : QuestionRow;
  const int top = (framedRow - 1) * CellHeight - 2;
  const int bottom = framedRow * CellHeight + 1;
  drawLine(editor.platform.display, 0, static_cast<float>(top), ScreenWidth - 1,
           static_cast<float>(bottom), colour, LineKind::box);
}

}  // namespace

void showStatusLine(Editor& editor, int row, std::string_view text, int frameColour) {
  Display& display = editor.platform.display;
  moveTextCursor(display, row, 1);
  printText(display, fullRow(text), false);
  moveTextCursor(display, row, static_cast<int>(text.size()) + 2);
  drawRowFrame(editor, row, frameColour);
}

std::string askKey(Editor& editor, std::string_view text) {
  Display& display = editor.platform.display;
  const std::string_view question = text == "HIT" ? "HIT any key to continue..." : text;
  moveTextCursor(display, QuestionRow, 1);
  printText(display, fullRow(question), false);
  moveTextCursor(display, QuestionRow, static_cast<int>(question.size()) + 2);
  printText(display, "? _", false);
  drawRowFrame(editor, QuestionRow, QuestionColour);
  std::string key = waitKey(editor.platform);
  upperCaseKey(key);
  showStatusLine(editor, QuestionRow, "", Black);
  return key;
}

namespace {

void showLineQuestion(Editor& editor, std::string_view prompt) {
  Display& display = editor.platform.display;
  moveTextCursor(display, AnswerRow, 1);
  printText(display, fullRow(prompt), false);
  moveTextCursor(display, AnswerRow, static_cast<int>(prompt.size()) + 2);
  drawRowFrame(editor, AnswerRow, QuestionColour);
}

void clearLineQuestion(Editor& editor) {
  Display& display = editor.platform.display;
  moveTextCursor(display, AnswerRow, 1);
  printText(display, fullRow(""), false);
  drawRowFrame(editor, AnswerRow, Black);
}

}  // namespace

std::string askLine(Editor& editor, std::string_view prompt) {
  showLineQuestion(editor, prompt);
  std::string line = enterLine(editor.platform);
  upperCase(line);
  clearLineQuestion(editor);
  return line;
}

bool askLineOrEscape(Editor& editor, std::string_view prompt, std::string& answer) {
  showLineQuestion(editor, prompt);
  const bool entered = enterLineOrEscape(editor.platform, answer);
  if (entered) upperCase(answer);
  else answer.clear();
  clearLineQuestion(editor);
  return entered;
}

void askDegrees(Editor& editor, std::string_view prompt, float& value) {
  std::string question(prompt);
  question += "(decimal or deg,min) [";
  question += numberText(value);
  question += "]";
  const std::string answer = askLine(editor, question);
  if (answer.empty()) return;
  const std::size_t comma = answer.find(',');
  double degrees = 0;
  double minutes = 0;
  // A comma in the first place means no degrees were given: the whole answer reads as 0.
  if (comma != std::string::npos && comma > 0) {
    degrees = readNumber(std::string_view(answer).substr(0, comma));
    minutes = readNumber(std::string_view(answer).substr(comma + 1));
  } else {
    degrees = readNumber(answer);
  }
  const double sign = degrees > 0 ? 1.0 : (degrees < 0 ? -1.0 : 0.0);
  value = static_cast<float>(degrees + sign * minutes / 60);
}

void beep(Editor& editor, int kind) {
  if (editor.state.settings.beepsOff) return;
  Platform& platform = editor.platform;
  switch (kind) {
    case AttentionBeep:
      sound(platform, 1200, 1.5f);
      break;
    case PointReceivedBeep:
      sound(platform, 150, 3);
      break;
    case TaskDoneBeep:
      sound(platform, 800, 4);
      sound(platform, 1500, 3);
      sound(platform, 500, 2);
      break;
    default:
      break;
  }
}

void printMessageLine(Editor& editor, std::string_view text) {
  Display& display = editor.platform.display;
  // On the last row a message that does not fit after the cursor ends at the row's end instead,
  // since running past it would scroll the whole page up.
  if (display.cursorRow >= textRowCount(display)) {
    if (text.size() > static_cast<std::size_t>(TextColumns)) text = text.substr(0, TextColumns);
    const int room = TextColumns + 1 - display.cursorColumn;
    if (static_cast<int>(text.size()) > room) {
      moveTextCursor(display, display.cursorRow, TextColumns + 1 - static_cast<int>(text.size()));
    }
  }
  printText(display, text, false);
  // The rest of the row is blanked, so no end of a longer earlier message reads as part of this
  // one; the text cursor then goes where the line end would put it (it stays just after the text
  // on the last row, where a line end would scroll the page).
  const int row = display.cursorRow, column = display.cursorColumn;
  if (column > TextColumns) {
    if (row < textRowCount(display)) printText(display, "", true);
    return;
  }
  printText(display, std::string(TextColumns + 1 - column, ' '), false);
  if (row < textRowCount(display)) {
    printText(display, "", true);
  } else {
    moveTextCursor(display, row, column);
  }
}

void upperCaseKey(std::string& key) {
  if (key.size() == 1) upperCase(key);
}
