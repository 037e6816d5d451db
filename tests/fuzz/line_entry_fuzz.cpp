// Keys of any bytes typed into the editor's line entry: the plain entry, the one Esc gives up,
// the prompts on row 41 built on them and the comma-separated value entry. The first byte chooses
// the entry and where the text cursor starts; every further byte is a key, a NUL with the byte
// after it an extended key. The line is what the keys make of it (Backspace deletes, control
// keys do nothing, at most MaxLineEntryLength characters), the entry takes no key after the
// one that ends it, values are finite floats as typed, and the text cursor stays on the screen.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "editor/core/prompts.h"
#include "overlay_session.h"
#include "platform/line_entry.h"
#include "platform/text.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "line entry: %s: \"%s\"\n", what, line.c_str());
  std::abort();
}

enum class Entry { plain, escapable, prompt, escapablePrompt, values, count };

// The lines the keys make, each ended by Enter (or by Esc where Esc gives up), and the number of
// keys each takes.
struct TypedLine {
  std::string text;
  bool escaped = false;
  std::size_t keysTaken = 0;
  bool ended = false;
};

TypedLine typedLine(const std::vector<std::string>& keys, std::size_t from, bool escapeGivesUp) {
  TypedLine line;
  for (std::size_t k = from; k < keys.size(); ++k) {
    ++line.keysTaken;
    if (keys[k].size() != 1) continue;
    const unsigned char c = static_cast<unsigned char>(keys[k][0]);
    if (c == 13 || (c == 27 && escapeGivesUp)) {
      line.escaped = c == 27;
      line.ended = true;
      return line;
    }
    if (c == 8) {
      if (!line.text.empty()) line.text.pop_back();
    } else if (c >= 32 && c != 127 && line.text.size() < MaxLineEntryLength) {
      line.text += static_cast<char>(c);
    }
  }
  return line;
}

bool readsAsTypedNumber(const std::string& field, double& value) {
  static const std::regex form(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[EeDd][+-]?[0-9]+)?$)");
  if (!std::regex_match(field, form)) return false;
  std::string normal = field;
  for (char& c : normal)
    if (c == 'D' || c == 'd') c = 'e';
  value = std::strtod(normal.c_str(), nullptr);
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// The values a line gives, or false when it is asked again.
bool expectedValues(const std::string& line, const std::vector<ValueKind>& kinds,
                    std::vector<EnteredValue>& values) {
  const std::vector<std::string_view> fields = splitAtCommas(line);
  if (fields.size() != kinds.size()) return false;
  values.assign(kinds.size(), EnteredValue{});
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == ValueKind::text) {
      values[k].text = std::string(fields[k]);
      continue;
    }
    values[k].text = std::string(trimBlanks(fields[k]));
    if (!values[k].text.empty() && !readsAsTypedNumber(values[k].text, values[k].number)) return false;
  }
  return true;
}

// The screen after an entry: the text cursor on it, the entry's blinking cursor gone.
void checkScreen(const Platform& platform, const std::string& line) {
  if (platform.presenter.entryCursor) fail("the entry's cursor left on", line);
  const Display& display = platform.display;
  if (display.cursorRow < 1 || display.cursorRow > textRowCount(display) || display.cursorColumn < 1 ||
      display.cursorColumn > TextColumns + 1)
    fail("the text cursor off the screen", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OverlaySession session;
  if (size == 0) return 0;
  Platform& platform = *session.platform;
  Editor& editor = *session.editor;
  Keyboard& keyboard = platform.keyboard;
  const auto entry = static_cast<Entry>(data[0] % static_cast<int>(Entry::count));
  std::vector<std::string> keys;
  for (std::size_t k = 1; k < size; ++k) {
    if (data[k] == 0 && k + 1 < size) keys.push_back({'\0', static_cast<char>(data[++k])});
    else keys.emplace_back(1, static_cast<char>(data[k]));
  }
  keyboard.queue.assign(keys.begin(), keys.end());
  // The plain entries start where the first byte says, near the screen's end too.
  moveTextCursor(platform.display, 1 + data[0] / 8 % 43, 1 + data[0] * 7 % 80);

  // The value entry's kinds: one to four, from the first byte's top bits.
  std::vector<ValueKind> kinds;
  for (int k = 0; k <= (data[0] >> 6); ++k) kinds.push_back((data[0] >> (k + 2)) & 1 ? ValueKind::text : ValueKind::number);

  const bool escapable = entry == Entry::escapable || entry == Entry::escapablePrompt;
  TypedLine expected = typedLine(keys, 0, escapable);
  std::size_t keysTaken = expected.keysTaken;
  std::vector<EnteredValue> expectedEntry;
  if (entry == Entry::values) {
    for (std::size_t from = 0; expected.ended && !expectedValues(expected.text, kinds, expectedEntry);) {
      from += expected.keysTaken;
      expected = typedLine(keys, from, false);
      keysTaken = from + expected.keysTaken;
    }
  }
  if (entry == Entry::prompt || entry == Entry::escapablePrompt) upperCase(expected.text);

  std::string line = "not entered";
  std::vector<EnteredValue> values;
  bool entered = true;
  try {
    switch (entry) {
      case Entry::plain: line = enterLine(platform); break;
      case Entry::escapable: entered = enterLineOrEscape(platform, line); break;
      case Entry::prompt: line = askLine(editor, "Enter a name"); break;
      case Entry::escapablePrompt: entered = askLineOrEscape(editor, "Enter a name", line); break;
      default: values = enterValues(platform, "Values", kinds); break;
    }
  } catch (const ProgramExit&) {
    // The keys ran out before the entry ended: what it holds so far is still the typed line.
    if (expected.ended) fail("the keys ran out early", expected.text);
    if (entry == Entry::escapable && line != expected.text) fail("the line so far differs", line);
    checkScreen(platform, line);
    return 0;
  }
  if (!expected.ended) fail("ended without its key", line);
  if (keyboard.queue.size() != keys.size() - keysTaken) fail("keys after the end taken", line);
  checkScreen(platform, line);
  if (line.size() > MaxLineEntryLength) fail("a line beyond the entry's length", line);
  if (entry == Entry::values) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      if (values[k].text != expectedEntry[k].text) fail("a value's text differs", values[k].text);
      if (kinds[k] == ValueKind::number &&
          !(std::isfinite(values[k].number) && std::fabs(values[k].number) <= FLT_MAX &&
            values[k].number == expectedEntry[k].number))
        fail("a number differs from the one typed", values[k].text);
    }
    return 0;
  }
  if (entered == expected.escaped) fail("Esc given up or not as typed", line);
  if (entry == Entry::escapablePrompt && !entered ? !line.empty() : line != expected.text)
    fail("the line differs from the keys typed", line);
  return 0;
}
