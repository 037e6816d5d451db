// Placeholder definitions; replaced by the real ones.
#include "platform/clock.h"
#include <type_traits>

float secondsSinceMidnight(const Platform&) { return 0; }
std::string timeOfDayText(const Platform&) { return {}; }
double monotonicSeconds() { return 0; }
