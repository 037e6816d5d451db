// Keys, key scripts, polling and line entry.
#include "platform/keyboard.h"

#include <poll.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/code_page.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

constexpr char EnterKey = 13;
constexpr char BackspaceKey = 8;
constexpr auto IdleSleep = std::chrono::milliseconds(5);
constexpr long MaxWaitMilliseconds = 3600L * 1000L;  // one hour: longer is surely a typo

// Named keys of a key script that are ordinary characters or fixed extended codes.
struct NamedKey {
  std::string_view name;
  int character;     // the ordinary character, or -1
  int extendedCode;  // the extended code, or -1
};
constexpr std::array<NamedKey, 23> NamedKeys{{
    {"Enter", 13, -1},          {"CtrlEnter", 10, -1},         {"Esc", 27, -1},
    {"Bksp", 8, -1},            {"Tab", 9, -1},                {"Space", 32, -1},
    {"Lt", '<', -1},            {"Home", -1, KeyCode::Home},   {"Up", -1, KeyCode::Up},
    {"PgUp", -1, KeyCode::PgUp}, {"Left", -1, KeyCode::Left},  {"Right", -1, KeyCode::Right},
    {"End", -1, KeyCode::End},  {"Down", -1, KeyCode::Down},   {"PgDn", -1, KeyCode::PgDn},
    {"Ins", -1, KeyCode::Ins},  {"Del", -1, KeyCode::Del},     {"C-Left", -1, KeyCode::CtrlLeft},
    {"C-Right", -1, KeyCode::CtrlRight}, {"C-End", -1, KeyCode::CtrlEnd},
    {"C-PgDn", -1, KeyCode::CtrlPgDn},   {"C-Home", -1, KeyCode::CtrlHome},
    {"C-PgUp", -1, KeyCode::CtrlPgUp},
}};

// Function keys F1..F10 by modifier: the prefix of the script name and the code of F1.
struct FunctionKeyRow {
  std::string_view prefix;
  int firstCode;
};
constexpr std::array<FunctionKeyRow, 4> FunctionKeyRows{{
    {"F", KeyCode::F1}, {"S-F", KeyCode::ShiftF1}, {"C-F", KeyCode::CtrlF1},
    {"A-F", KeyCode::AltF1}}};

// The PC keyboard's letter rows and the scan code of each row's first key; Alt with a letter
// gives that scan code as the extended code.
struct LetterRow {
  std::string_view letters;
  int firstCode;
};
constexpr std::array<LetterRow, 3> LetterRows{{{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30},
                                               {"ZXCVBNM", 44}}};

ScriptStep keyStep(std::string key) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::key;
  step.key = std::move(key);
  return step;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// One <...> token (without the brackets) as a step; false when it names nothing known.
bool stepForToken(std::string_view token, ScriptStep& step) {
  for (const NamedKey& named : NamedKeys) {
    if (token != named.name) continue;
    step = keyStep(named.character >= 0 ? std::string(1, static_cast<char>(named.character))
                                        : extendedKey(named.extendedCode));
    return true;
  }
  for (const FunctionKeyRow& row : FunctionKeyRows) {
    if (!token.starts_with(row.prefix)) continue;
    const std::string_view number = token.substr(row.prefix.size());
    if (!allDigits(number) || number.size() > 2 || number[0] == '0') continue;
    const int n = std::atoi(std::string(number).c_str());
    if (n < 1 || n > 10) continue;
    step = keyStep(extendedKey(row.firstCode + n - 1));
    return true;
  }
  if (token.size() == 3 && token.starts_with("A-") && token[2] >= 'A' && token[2] <= 'Z') {
    step = keyStep(extendedKey(altLetterCode(token[2])));
    return true;
  }
  struct Directive {
    std::string_view prefix;
    ScriptStep::Kind kind;
  };
  constexpr std::array<Directive, 3> directives{{{"Shot:", ScriptStep::Kind::shot},
                                                 {"Text:", ScriptStep::Kind::text},
                                                 {"Wait:", ScriptStep::Kind::wait}}};
  for (const Directive& directive : directives) {
    if (!token.starts_with(directive.prefix)) continue;
    const std::string_view argument = token.substr(directive.prefix.size());
    if (argument.empty()) return false;
    if (directive.kind == ScriptStep::Kind::wait &&
        (!allDigits(argument) || argument.size() > 7 ||
         std::atol(std::string(argument).c_str()) > MaxWaitMilliseconds))
      return false;
    step.kind = directive.kind;
    step.key.clear();
    step.argument = std::string(argument);
    return true;
  }
  return false;
}

int lineNumberAt(std::string_view text, std::size_t position) {
  int line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

void actOnDirective(Platform& platform, const ScriptStep& step) {
  if (step.kind == ScriptStep::Kind::shot) {
    if (!writeVisiblePagePng(platform.display, step.argument))
      std::cerr << "key script: cannot write the screenshot " << step.argument << "\n";
  } else if (step.kind == ScriptStep::Kind::text) {
    std::ofstream out(step.argument, std::ios::binary | std::ios::trunc);
    out << visibleText(platform.display);
    out.close();
    if (!out) std::cerr << "key script: cannot write the text dump " << step.argument << "\n";
  } else if (step.kind == ScriptStep::Kind::wait) {
    platform.keyboard.waitUntil =
        monotonicSeconds() + std::atol(step.argument.c_str()) / 1000.0;
  }
}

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

std::string trimBlanks(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return std::string(text.substr(first, last - first));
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

std::string extendedKey(int code) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(code);
  return key;
}

bool isExtendedKey(std::string_view key, int code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code;
}

int altLetterCode(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const LetterRow& row : LetterRows) {
    const std::size_t at = row.letters.find(upper);
    if (at != std::string_view::npos) return row.firstCode + static_cast<int>(at);
  }
  return -1;
}

bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
  std::vector<ScriptStep> steps;
  // A byte-order mark some editors put at the start of a UTF-8 file is no key.
  std::size_t position = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const auto refuse = [&](const std::string& what) {
    error = "key script line " + std::to_string(lineNumberAt(text, position)) + ": " + what;
    return false;
  };
  while (position < text.size()) {
    const char c = text[position];
    if (c == '\n' || c == '\r') {
      position += (c == '\r' && position + 1 < text.size() && text[position + 1] == '\n') ? 2 : 1;
      steps.push_back(keyStep(std::string(1, EnterKey)));
      continue;
    }
    if (c == '<') {
      const std::size_t close = text.find_first_of(">\n\r", position + 1);
      if (close == std::string_view::npos || text[close] != '>') {
        return refuse("\"<\" without a closing \">\" (write <Lt> for a literal \"<\")");
      }
      const std::string_view token = text.substr(position + 1, close - position - 1);
      ScriptStep step;
      if (!stepForToken(token, step)) {
        return refuse("unknown token <" + std::string(token) + ">");
      }
      steps.push_back(std::move(step));
      position = close + 1;
      continue;
    }
    std::size_t next = position;
    char32_t character = 0;
    if (!nextUtf8Character(text, next, character)) {
      return refuse("bytes that are not UTF-8 text");
    }
    const int byte = cp437ByteForCharacter(character);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
      return refuse("the character \"" + std::string(text.substr(position, next - position)) +
                    "\" (" + code +
                    ") is not a key of the PC keyboard (no code page 437 character)");
    }
    steps.push_back(keyStep(std::string(1, static_cast<char>(byte))));
    position = next;
  }
  script.steps = std::move(steps);
  script.next = 0;
  script.loaded = true;
  return true;
}

namespace {

// Headless after the script: true while the serial port shows input that a polling program is
// still working through (bytes waiting at the device, or the buffer changed since the last look),
// within the grace time after the script's end.
bool serialInputMoving(Platform& platform) {
  const SerialPort& port = platform.serial;
  Keyboard& keyboard = platform.keyboard;
  if (port.fd < 0) return false;
  const double now = monotonicSeconds();
  if (keyboard.scriptEndSeconds == 0) {
    keyboard.scriptEndSeconds = now;
    keyboard.serialBytesSeen = port.buffer.size();
  } else if (now - keyboard.scriptEndSeconds > keyboard.serialGraceSeconds) {
    return false;
  }
  bool moving = port.buffer.size() != keyboard.serialBytesSeen;
  keyboard.serialBytesSeen = port.buffer.size();
  pollfd watch{port.fd, POLLIN, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
      !(watch.revents & (POLLHUP | POLLERR | POLLNVAL)))
    moving = true;
  return moving;
}

// The next key, or "". `polling`: the caller also polls the serial port, so serial input still
// on its way keeps a headless run going after the script.
std::string nextKey(Platform& platform, bool polling) {
  pumpWindow(platform);
  Keyboard& keyboard = platform.keyboard;
  if (keyboard.waitUntil > 0) {
    if (monotonicSeconds() < keyboard.waitUntil) return "";
    keyboard.waitUntil = 0;
  }
  KeyScript& script = keyboard.script;
  while (script.next < script.steps.size()) {
    const ScriptStep& step = script.steps[script.next++];
    keyboard.scriptEndSeconds = 0;  // steps added to a used-up script start its end afresh
    if (step.kind == ScriptStep::Kind::key) return step.key;
    actOnDirective(platform, step);
    if (step.kind == ScriptStep::Kind::wait) return "";
  }
  if (!keyboard.queue.empty()) {
    std::string key = std::move(keyboard.queue.front());
    keyboard.queue.pop_front();
    return key;
  }
  // Headless nobody can type: once the script is used up the program would wait for ever.
  if (platform.presenter.headless) {
    if (polling && serialInputMoving(platform)) return "";
    throw ProgramExit{3};
  }
  return "";
}

}  // namespace

std::string pollKey(Platform& platform) { return nextKey(platform, true); }

std::string waitKey(Platform& platform) {
  for (;;) {
    std::string key = nextKey(platform, false);
    if (!key.empty()) return key;
    std::this_thread::sleep_for(IdleSleep);
  }
}

void finishKeyScript(Platform& platform) {
  KeyScript& script = platform.keyboard.script;
  while (script.next < script.steps.size()) {
    const ScriptStep& step = script.steps[script.next];
    if (step.kind == ScriptStep::Kind::key) return;
    ++script.next;
    if (step.kind != ScriptStep::Kind::wait) actOnDirective(platform, step);
  }
}

std::string enterLine(Platform& platform) {
  std::string line;
  for (;;) {
    const std::string key = waitKey(platform);
    if (key.size() != 1) continue;  // extended keys do nothing in line entry
    const char c = key[0];
    if (c == EnterKey) return line;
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

std::vector<EnteredValue> enterValues(Platform& platform, std::string_view prompt,
                                      const std::vector<ValueKind>& kinds) {
  for (;;) {
    printText(platform.display, std::string(prompt) + "? ", false);
    const std::string line = enterLine(platform);
    printText(platform.display, "", true);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    bool good = fields.size() == kinds.size();
    std::vector<EnteredValue> values(kinds.size());
    for (std::size_t i = 0; good && i < kinds.size(); ++i) {
      if (kinds[i] == ValueKind::text) {
        values[i].text = fields[i];
        continue;
      }
      const std::string number = trimBlanks(fields[i]);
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
