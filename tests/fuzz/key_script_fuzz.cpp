// Key-script text of any bytes, taken as the programs take a --keys file. A script that is
// accepted holds only keys the programs know (one character, or NUL and an extended code) and
// directives with their argument; an unknown token is refused with a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t step) {
  std::fprintf(stderr, "key script: %s (step %zu)\n", what, step);
  std::abort();
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!loadKeyScript(*platform, text, error)) {
    if (error.empty()) fail("refused without a message", 0);
    return 0;
  }
  const KeyScript& script = platform->keyboard.script;
  if (script.steps.size() > text.size()) fail("more steps than characters", script.steps.size());
  for (std::size_t n = 0; n < script.steps.size(); ++n) {
    const ScriptStep& step = script.steps[n];
    switch (step.kind) {
      case ScriptStep::Kind::key:
        if (step.key.empty() || step.key.size() > 2) fail("key of a wrong length", n);
        if (step.key.size() == 2 && step.key[0] != '\0') fail("two characters not NUL + code", n);
        break;
      case ScriptStep::Kind::mouse:
        if (step.mouse.kind == HostMouseEvent::Kind::wheel ? step.mouse.turns == 0
                                                           : step.mouse.x < 0 || step.mouse.x >= 640 ||
                                                                 step.mouse.y < 0 || step.mouse.y >= 350)
          fail("a mouse step off the page", n);
        break;
      case ScriptStep::Kind::wait:
        if (!allDigits(step.argument)) fail("wait without milliseconds", n);
        break;
      default:
        if (step.argument.empty()) fail("directive without its argument", n);
        break;
    }
  }
  return 0;
}
