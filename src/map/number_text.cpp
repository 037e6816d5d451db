// Placeholder definitions; replaced by the real ones.
#include "map/number_text.h"
#include <type_traits>

std::string numberText(float) { return {}; }
std::string paddedNumberText(float) { return {}; }
std::string signedNumberText(float) { return {}; }
double readNumber(std::string_view, std::size_t*) { return 0; }
