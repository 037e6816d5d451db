// Line entry at the text cursor, and the comma-separated value entry built on it.
#include "platform/line_entry.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/text.h"

namespace {

constexpr char EnterKey = 13;
constexpr char BackspaceKey = 8;
constexpr char EscapeKey = 27;

// Wipes the echo of the character just before the text cursor and puts the cursor there.
void eraseEchoedCharacter(Display& display) {
  int row = display.cursorRow;
  int column = display.cursorColumn - 1;
  if (column < 1) {
    if (row <= 1) return;
    --row;
    column = TextColumns;
  }
  moveTextCursor(display, row, column);
  printText(display, " ", false);
  moveTextCursor(display, row, column);
}

// A number as typed: optional sign, digits with at most one point (at least one digit), an
// optional exponent (E or D, optional sign, digits). False when the text is anything else.
bool readTypedNumber(std::string_view text, double& value) {
  std::size_t i = 0;
  std::string normal;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal += text[i++];
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    normal += c;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    normal += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    int exponentDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits)
      normal += text[i];
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  value = std::strtod(normal.c_str(), nullptr);
  // The programs keep numbers as 32-bit floats: a value beyond their range is no number.
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

}  // namespace

namespace {

// While a line is entered the window shows its blinking cursor; also when the entry is left by
// an exception (the program ends, a command is abandoned).
struct EntryCursor {
  explicit EntryCursor(Platform& running) : platform(running) {
    platform.presenter.entryCursor = true;
  }
  ~EntryCursor() { platform.presenter.entryCursor = false; }
  Platform& platform;
};

// The line entry; with `escapeGivesUp` an Esc ends it with false.
bool enterLineUntil(Platform& platform, std::string& line, bool escapeGivesUp) {
  const EntryCursor cursor(platform);
  line.clear();
  for (;;) {
    const std::string key = waitKey(platform);
    if (key.size() != 1) continue;  // extended keys do nothing in line entry
    const char c = key[0];
    if (c == EnterKey) return true;
    if (c == EscapeKey && escapeGivesUp) return false;
    if (c == BackspaceKey) {
      if (!line.empty()) {
        line.pop_back();
        eraseEchoedCharacter(platform.display);
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;  // other control keys
    if (line.size() >= MaxLineEntryLength) continue;
    line += c;
    printText(platform.display, key, false);
  }
}

}  // namespace

std::string enterLine(Platform& platform) {
  std::string line;
  enterLineUntil(platform, line, false);
  return line;
}

bool enterLineOrEscape(Platform& platform, std::string& line) {
  return enterLineUntil(platform, line, true);
}

std::vector<EnteredValue> enterValues(Platform& platform, std::string_view prompt,
                                      const std::vector<ValueKind>& kinds) {
  for (;;) {
    printText(platform.display, std::string(prompt) + "? ", false);
    const std::string line = enterLine(platform);
    printText(platform.display, "", true);
    // The entry takes no control characters, so blanks are the only white space in a field.
    const std::vector<std::string_view> fields = splitAtCommas(line);
    bool good = fields.size() == kinds.size();
    std::vector<EnteredValue> values(kinds.size());
    for (std::size_t i = 0; good && i < kinds.size(); ++i) {
      if (kinds[i] == ValueKind::text) {
        values[i].text = std::string(fields[i]);
        continue;
      }
      const std::string number(trimBlanks(fields[i]));
      values[i].text = number;
      if (number.empty()) {
        values[i].number = 0;
      } else if (!readTypedNumber(number, values[i].number)) {
        good = false;
      }
    }
    if (good) return values;
    printText(platform.display, "Redo from start", true);
  }
}
