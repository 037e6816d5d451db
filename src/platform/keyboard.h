#pragma once
// Keys as the programs see them: "" no key, one character (13 Enter, 10 Ctrl-Enter, 27 Esc,
// 8 Backspace, ...) or two characters, NUL and the PC BIOS extended key code.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct Platform;

// Extended key codes.
namespace KeyCode {
constexpr int F1 = 59, F10 = 68, ShiftF1 = 84, ShiftF10 = 93, CtrlF1 = 94, CtrlF10 = 103;
constexpr int AltF1 = 104, AltF10 = 113;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80;
constexpr int PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117;
constexpr int CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132;
constexpr int AltA = 30, AltU = 22;
}  // namespace KeyCode

std::string extendedKey(int code);  // NUL + code
bool isExtendedKey(std::string_view key, int code);
// The PC keyboard's extended code for Alt with a letter (either case), or -1.
int altLetterCode(char letter);

// One step of a key script: a key, or a directive acted on when the program asks for a key.
struct ScriptStep {
  enum class Kind { key, shot, text, wait } kind = Kind::key;
  std::string key;       // kind key
  std::string argument;  // path for shot/text; milliseconds for wait
};

struct KeyScript {
  std::vector<ScriptStep> steps;
  std::size_t next = 0;
  bool loaded = false;   // a script was given; when it runs out headless, the program exits 3
};

// Parses key-script text; on an unknown <...> token returns false and names it in `error`.
bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error);

constexpr std::size_t MaxLineEntryLength = 255;  // characters one line entry takes

// Headless, once the script has run out, serial input still arriving or being taken keeps a
// polling program going for at most this long before it ends with status 3.
constexpr double ScriptEndSerialSeconds = 5.0;

struct Keyboard {
  std::deque<std::string> queue;  // keys typed into the window, in arrival order
  KeyScript script;
  double waitUntil = 0;           // a <Wait:MS> in progress: no key before this clock value
  double scriptEndSeconds = 0;    // clock value when a poll first found the script used up
  std::size_t serialBytesSeen = 0;  // serial bytes buffered at the last such poll
  double serialGraceSeconds = ScriptEndSerialSeconds;  // how long serial input may keep it going
};

// Returns at once: a waiting key, or "". Drives the presenter (window events, redraw) and acts on
// script directives. Headless with the script exhausted, ends the program with status 3 unless
// serial input is still arriving or being taken (then "" for a while, so a program that polls
// the device as well as the keyboard works through what the device sent).
std::string pollKey(Platform& platform);
// Blocks until a key arrives (sleeping briefly between polls) and returns it. Headless with the
// script exhausted, ends the program with status 3 at once.
std::string waitKey(Platform& platform);
// At the program's end: acts on the <Shot:> and <Text:> directives that come before the script's
// next key, which the program would have met had it asked for one more key (a script that ends
// in a picture after the last key gets it).
void finishKeyScript(Platform& platform);
// Line entry at the text cursor: echoes, Backspace deletes, Enter ends (not returned).
std::string enterLine(Platform& platform);

enum class ValueKind { number, text };
struct EnteredValue {
  double number = 0;
  std::string text;
};
// Prints `prompt` and "? ", reads a line and splits it at commas into one value per kind; asks
// again after "Redo from start" when the count or a number is wrong.
std::vector<EnteredValue> enterValues(Platform& platform, std::string_view prompt,
                                      const std::vector<ValueKind>& kinds);
