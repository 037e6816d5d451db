// The window's key mapping: SDL key presses and text input to PC key texts.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "platform/keyboard.h"
#include "platform/sdl_keys.h"

namespace {

// Checks two table-driven mappings from SDL input to PC key texts. keyTextForSdlKey takes a
// keycode with its modifier bits, and keyTextForTextInput takes the UTF-8 text that SDL delivers
// for typed characters. The two share the keyboard: a press that also arrives as text has to give
// an empty string in the first table, so that one keystroke is not reported by both. Both
// functions are called directly with constants, so no window or SDL start-up is needed.
std::string ext(int code) { return extendedKey(code); }

// Function keys are checked at both ends of each run of ten: F1 is 59 plain, and Shift adds 25
// (84), Ctrl 35 (94) and Alt 45 (104). Left and right modifier bits are mixed across the rows
// because either side has to count.
TEST(SdlKeys, KeyPresses) {
  struct Row {
    const char* name;
    SDL_Keycode keycode;
    unsigned modifiers;
    // Empty means that the press itself yields no key text, as for a lone modifier or a character
    // left to text input.
    std::string expected;
  };
  // Alt-letter codes follow the key's place on the keyboard, not the alphabet: Q is 16, A is 30, Z
  // is 44. On the keypad Shift and NumLock cancel out: key 4 alone is Left (75), with Shift it is
  // "4", and with both it is Left again.
  const Row rows[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"Ctrl-Enter", SDLK_RETURN, KMOD_LCTRL, "\n"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {"Ctrl keypad Enter", SDLK_KP_ENTER, KMOD_RCTRL, "\n"},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"Shift-Tab", SDLK_TAB, KMOD_LSHIFT, ext(15)},
      {"F1", SDLK_F1, KMOD_NONE, ext(59)},
      {"F10", SDLK_F10, KMOD_NONE, ext(68)},
      {"Shift-F1", SDLK_F1, KMOD_RSHIFT, ext(84)},
      {"Shift-F10", SDLK_F10, KMOD_LSHIFT, ext(93)},
      {"Ctrl-F1", SDLK_F1, KMOD_LCTRL, ext(94)},
      {"Ctrl-F10", SDLK_F10, KMOD_LCTRL, ext(103)},
      {"Alt-F1", SDLK_F1, KMOD_LALT, ext(104)},
      {"Alt-F10", SDLK_F10, KMOD_RALT, ext(113)},
      {"Alt-A", SDLK_a, KMOD_LALT, ext(30)},
      {"Alt-U", SDLK_u, KMOD_LALT, ext(22)},
      {"Alt-Q", SDLK_q, KMOD_LALT, ext(16)},
      {"Alt-M", SDLK_m, KMOD_LALT, ext(50)},
      {"Alt-Z with Shift", SDLK_z, KMOD_LALT | KMOD_LSHIFT, ext(44)},
      {"Ctrl-C", SDLK_c, KMOD_LCTRL, "\x03"},
      {"Home", SDLK_HOME, KMOD_NONE, ext(71)},
      {"Up", SDLK_UP, KMOD_NONE, ext(72)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, ext(73)},
      {"Left", SDLK_LEFT, KMOD_NONE, ext(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, ext(77)},
      {"End", SDLK_END, KMOD_NONE, ext(79)},
      {"Down", SDLK_DOWN, KMOD_NONE, ext(80)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
      {"Ins", SDLK_INSERT, KMOD_NONE, ext(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, ext(83)},
      {"Ctrl-Left", SDLK_LEFT, KMOD_LCTRL, ext(115)},
      {"Ctrl-Right", SDLK_RIGHT, KMOD_RCTRL, ext(116)},
      {"Ctrl-End", SDLK_END, KMOD_LCTRL, ext(117)},
      {"Ctrl-PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, ext(118)},
      {"Ctrl-Home", SDLK_HOME, KMOD_LCTRL, ext(119)},
      {"Ctrl-PgUp", SDLK_PAGEUP, KMOD_LCTRL, ext(132)},
      {"Shift-Left", SDLK_LEFT, KMOD_LSHIFT, "4"},
      {"Shift-Right", SDLK_RIGHT, KMOD_LSHIFT, "6"},
      {"Shift-Up", SDLK_UP, KMOD_RSHIFT, "8"},
      {"Shift-Down", SDLK_DOWN, KMOD_LSHIFT, "2"},
      {"Shift-Home", SDLK_HOME, KMOD_LSHIFT, "7"},
      {"Shift-End", SDLK_END, KMOD_LSHIFT, "1"},
      {"Shift-PgUp", SDLK_PAGEUP, KMOD_LSHIFT, "9"},
      {"Shift-PgDn", SDLK_PAGEDOWN, KMOD_LSHIFT, "3"},
      {"Shift-Ins", SDLK_INSERT, KMOD_LSHIFT, "0"},
      {"keypad Left, NumLock off", SDLK_KP_4, KMOD_NONE, ext(75)},
      {"keypad PgDn, NumLock off", SDLK_KP_3, KMOD_NONE, ext(81)},
      {"Shift keypad Left, NumLock off", SDLK_KP_4, KMOD_LSHIFT, "4"},
      {"Shift keypad Home, NumLock off", SDLK_KP_7, KMOD_LSHIFT, "7"},
      {"keypad 4 with NumLock types through text", SDLK_KP_4, KMOD_NUM, ""},
      {"Shift keypad 4 with NumLock is Left", SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT, ext(75)},
      {"NumLock leaves the arrow block alone", SDLK_LEFT, KMOD_NUM, ext(75)},
      {"letter types through text", SDLK_a, KMOD_NONE, ""},
      {"shifted letter types through text", SDLK_a, KMOD_LSHIFT, ""},
      {"digit types through text", SDLK_5, KMOD_NONE, ""},
      {"space types through text", SDLK_SPACE, KMOD_NONE, ""},
      {"punctuation types through text", SDLK_COMMA, KMOD_NONE, ""},
      {"a lone modifier", SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(keyTextForSdlKey(row.keycode, row.modifiers), row.expected) << row.name;
}

// Typed text becomes one byte in the PC character set, here matching code page 437: U+00E9 arrives
// as C3 A9 and becomes 82. Characters without a code there, control characters and a lead byte
// without its continuation give an empty text.
TEST(SdlKeys, TextInput) {
  struct Row {
    const char* name;
    const char* utf8;
    std::string expected;
  };
  const Row rows[] = {
      {"ASCII letter", "a", "a"},
      {"ASCII punctuation", "<", "<"},
      {"space", " ", " "},
      {"e acute", "\xc3\xa9", "\x82"},
      {"degree sign", "\xc2\xb0", "\xf8"},
      {"box drawing", "\xe2\x95\x90", "\xcd"},
      {"euro sign has no code", "\xe2\x82\xac", ""},
      {"control character", "\x07", ""},
      {"empty", "", ""},
      {"broken UTF-8", "\xc3", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(keyTextForTextInput(row.utf8), row.expected) << row.name;
  // A null pointer is accepted and treated like the empty string.
  EXPECT_EQ(keyTextForTextInput(nullptr), "");
}

}  // namespace
