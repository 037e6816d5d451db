// The key-script reader: the text of a script to its steps, and the script file to its text.
#include "platform/key_script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/key_codes.h"

namespace {

constexpr char EnterKey = 13;
constexpr long MaxWaitMilliseconds = 3600L * 1000L;  // one hour: longer is surely a typo
constexpr std::size_t ReadChunkBytes = 64 * 1024;

// Named keys of a key script that are ordinary characters or fixed extended codes.
struct NamedKey {
  std::string_view name;
  // Each entry sets exactly one of the two codes; stepForToken tests this one first.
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

ScriptStep keyStep(std::string key) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::key;
  step.key = std::move(key);
  return step;
}

// Keeps out the signs and blanks that atoi and atol would accept.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// One <...> token (without the brackets) as a step; false when it names nothing known.
bool stepForToken(std::string_view token, ScriptStep& step) {
  if (parseHostMouseToken(token, step.mouse)) {
    step.kind = ScriptStep::Kind::mouse;
    return true;
  }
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
  // Ctrl with a letter: its control character, 1 (C-A) to 26 (C-Z).
  if (token.size() == 3 && token.starts_with("C-") && token[2] >= 'A' && token[2] <= 'Z') {
    step = keyStep(std::string(1, static_cast<char>(token[2] - 'A' + 1)));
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

// Counts from the start of the text, which happens once at most per parse, since only a refusal
// asks for it.
int lineNumberAt(std::string_view text, std::size_t position) {
  int line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace

// Steps gather in a local list and reach the script only when the whole text has parsed, so a
// refused text leaves the caller's script as it was.
bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
  std::vector<ScriptStep> steps;
  // A byte-order mark some editors put at the start of a UTF-8 file is no key.
  std::size_t position = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // Reads position when called, so position must still stand at the start of the offending item
  // for the line number to be right.
  const auto refuse = [&](const std::string& what) {
    error = "key script line " + std::to_string(lineNumberAt(text, position)) + ": " + what;
    return false;
  };
  while (position < text.size()) {
    const char c = text[position];
    if (c == '\n' || c == '\r') {
      // CR LF is one Enter, not two; a lone CR or LF also counts as one.
      position += (c == '\r' && position + 1 < text.size() && text[position + 1] == '\n') ? 2 : 1;
      steps.push_back(keyStep(std::string(1, EnterKey)));
      continue;
    }
    if (c == '<') {
      // The search stops at a line break as well, so an unclosed "<" is refused on its own line
      // and cannot swallow text up to some later ">".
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
    // The decoder advances this copy; position stays on the character's first byte, for the
    // error's line number and for quoting the character.
    std::size_t next = position;
    char32_t character = 0;
    if (!nextUtf8Character(text, next, character)) {
      return refuse("bytes that are not UTF-8 text");
    }
    const int byte = cp437ByteForCharacter(character);
    if (byte < 0) {
      // "U+", at most eight hexadecimal digits and the final NUL take 11 bytes.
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
  // The position belongs to the old list of steps, so it has to go back to the start together with
  // the new one.
  script.next = 0;
  script.loaded = true;
  return true;
}

namespace {

std::string limitText() { return std::to_string(MaxKeyScriptBytes / (1024 * 1024)) + " MiB"; }

// Reads what `fd` gives up to its end, refusing more than MaxKeyScriptBytes.
bool readCapped(int fd, const std::string& shownName, std::string& text, std::string& error) {
  text.clear();
  for (;;) {
    const std::size_t had = text.size();
    // Grows the text by a full chunk for read to fill; each path that goes on must cut it back to
    // the bytes really received.
    text.resize(had + ReadChunkBytes);
    const ssize_t count = read(fd, text.data() + had, ReadChunkBytes);
    if (count < 0 && errno == EINTR) {
      // Without this the unfilled chunk would stay in the text as 64 KiB of NUL bytes.
      text.resize(had);
      continue;
    }
    if (count < 0) {
      error = "cannot read the key script " + shownName + ": " + std::strerror(errno);
      return false;
    }
    text.resize(had + static_cast<std::size_t>(count));
    // End of input, also when nothing came at all: an empty script is read successfully.
    if (count == 0) return true;
    // Checked after each read, so the text can pass the limit by at most one chunk before it is
    // refused; exactly MaxKeyScriptBytes is still accepted.
    if (text.size() > MaxKeyScriptBytes) {
      error = "the key script " + shownName + " is longer than " + limitText();
      return false;
    }
  }
}

// Waits until the named pipe open on `fd` has data or its writer has been and gone.
bool waitForWriter(int fd) {
  pollfd watch{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watch, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool readKeyScriptText(const std::string& source, std::string& text, std::string& error) {
  if (source == "-") return readCapped(STDIN_FILENO, "from standard input", text, error);
  const std::string shownName = "'" + source + "'";
  // Opened without waiting, so that nothing blocks before the kind of file is known.
  const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the key script " + shownName + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  std::string refusal;
  if (fstat(fd, &status) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    refusal = "it is a directory";
  } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    refusal = "it is a device, not a file";
  } else if (S_ISREG(status.st_mode) &&
             static_cast<std::uintmax_t>(status.st_size) > MaxKeyScriptBytes) {
    refusal = "it is longer than " + limitText();
  }
  // A named pipe is read once its writer has come, as a shell's "<" waits for one: until then
  // the pipe shows neither data nor a hang-up.
  if (refusal.empty() && S_ISFIFO(status.st_mode) && !waitForWriter(fd))
    refusal = std::strerror(errno);
  if (refusal.empty() && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refusal = std::strerror(errno);
  if (!refusal.empty()) {
    ::close(fd);
    error = "cannot read the key script " + shownName + ": " + refusal;
    return false;
  }
  const bool read = readCapped(fd, shownName, text, error);
  ::close(fd);
  return read;
}
