// Placeholder definitions; replaced by the real ones.
#include "editor/core/prompts.h"
#include <type_traits>

void showStatusLine(Editor&, int, std::string_view, int) {}
std::string askKey(Editor&, std::string_view) { return {}; }
std::string askLine(Editor&, std::string_view) { return {}; }
void askDegrees(Editor&, std::string_view, float&) {}
void beep(Editor&, int) {}
