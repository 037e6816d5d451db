// Placeholder definitions; replaced by the real ones.
#include "platform/keyboard.h"
#include <type_traits>

std::string extendedKey(int) { return {}; }
bool isExtendedKey(std::string_view, int) { return false; }
bool parseKeyScript(std::string_view, KeyScript&, std::string&) { return false; }
std::string pollKey(Platform&) { return {}; }
std::string waitKey(Platform&) { return {}; }
std::string enterLine(Platform&) { return {}; }
std::vector<EnteredValue> enterValues(Platform&, std::string_view, const std::vector<ValueKind>&) { return {}; }
