#pragma once
// Key scripts: UTF-8 text where every character is one key, a line break is Enter and <NAME> is
// a special key or a directive (<Shot:PATH>, <Text:PATH>, <Wait:MS>, <Click:X,Y>, <Wheel:N>,
// <Wheel:N@X,Y>, <Drag:X1,Y1,X2,Y2>).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_mouse.h"

// One step of a key script: a key, or a directive acted on when the program asks for a key.
struct ScriptStep {
  enum class Kind { key, shot, text, wait, mouse } kind = Kind::key;
  std::string key;       // kind key
  std::string argument;  // path for shot/text; milliseconds for wait
  HostMouseEvent mouse;  // kind mouse: a click, wheel turn or drag of the host mouse
};

struct KeyScript {
  std::vector<ScriptStep> steps;
  std::size_t next = 0;
  bool loaded = false;   // a script was given; when it runs out headless, the program exits 3
};

// A key script is read whole; a longer one is refused rather than taken into memory.
constexpr std::size_t MaxKeyScriptBytes = 4 * 1024 * 1024;

// Parses key-script text; on an unknown <...> token returns false and names it in `error`.
bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error);
// Reads a key script from FILE or, for "-", standard input, at most MaxKeyScriptBytes. A file
// must be an ordinary file or a pipe (a named pipe waits for its writer): a directory or a
// device is refused. False with `error` when it cannot be read.
bool readKeyScriptText(const std::string& source, std::string& text, std::string& error);
