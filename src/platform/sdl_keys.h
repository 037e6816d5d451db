#pragma once
// The window's keys: SDL key events to the key texts the programs read.
#include <SDL2/SDL_keycode.h>
#include <string>

// The key text for a key press with `keycode` and modifiers `modifiers` (SDL_Keymod), or "" when
// the press produces its character through text input instead (or nothing at all).
std::string keyTextForSdlKey(SDL_Keycode keycode, unsigned modifiers);
// The key text for one character of SDL text input (UTF-8), or "" when it has no PC code.
std::string keyTextForTextInput(const char* utf8);
