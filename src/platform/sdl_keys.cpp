// Placeholder definitions; replaced by the real ones.
#include "platform/sdl_keys.h"
#include <type_traits>

std::string keyTextForSdlKey(SDL_Keycode, unsigned) { return {}; }
std::string keyTextForTextInput(const char*) { return {}; }
