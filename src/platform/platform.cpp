// Placeholder definitions; replaced by the real ones.
#include "platform/platform.h"
#include <type_traits>

void reportError(Platform&, int) {}
int parsePlatformOptions(int, char**, std::string_view, std::string_view, PlatformOptions&) { return 0; }
std::unique_ptr<Platform> makeHeadlessPlatform(const std::string&) { return {}; }
std::unique_ptr<Platform> makePlatform(const PlatformOptions&, int&) { return {}; }
int runProgram(Platform&, const std::function<void(Platform&)>&) { return 0; }
bool loadKeyScript(Platform&, std::string_view, std::string&) { return false; }
