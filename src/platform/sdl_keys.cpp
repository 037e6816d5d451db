// The window's keyboard: SDL key presses to PC key texts, in one table.
//
// Sources of the codes: the IBM PC BIOS keyboard service (INT 16h) as the IBM PC/AT and PS/2
// technical references give it for the 101-key keyboard: ordinary keys return their ASCII
// character, the others a NUL and the extended code (for Alt with a character key, the key's
// scan code). Plain characters are not in the table: they arrive through SDL text input, so
// keyboard layouts work. PC conventions kept here: Shift with an arrow-block key gives the digit
// of its numeric-keypad twin (Shift-Left "4", Shift-Home "7", Shift-Del "."), NumLock makes the
// keypad type digits (through text input), Ctrl-Enter is a line feed (10).
#include "platform/sdl_keys.h"

#include <SDL2/SDL_keyboard.h>

#include <array>

#include "platform/code_page.h"
#include "platform/key_codes.h"

namespace {

constexpr int None = 0;
// An extended code in the table; smaller values are ordinary characters.
constexpr int Ext(int code) { return 0x100 + code; }

struct SdlKeyRow {
  SDL_Keycode keycode;
  bool keypad;  // a numeric-keypad key: with NumLock on it types through text input
  // The key text by modifier: plain, Shift, Ctrl, Alt (None: no key text from this press).
  int plain, shift, ctrl, alt;
};

constexpr SdlKeyRow SdlKeyTable[] = {
    // Editing keys.
    {SDLK_RETURN, false, 13, 13, 10, Ext(28)},
    {SDLK_KP_ENTER, false, 13, 13, 10, Ext(166)},
    {SDLK_ESCAPE, false, 27, 27, 27, Ext(1)},
    {SDLK_BACKSPACE, false, 8, 8, 127, Ext(14)},
    {SDLK_TAB, false, 9, Ext(15), Ext(148), Ext(165)},
    {SDLK_SPACE, false, None, None, ' ', ' '},
    // Function keys.
    {SDLK_F1, false, Ext(59), Ext(84), Ext(94), Ext(104)},
    {SDLK_F2, false, Ext(60), Ext(85), Ext(95), Ext(105)},
    {SDLK_F3, false, Ext(61), Ext(86), Ext(96), Ext(106)},
    {SDLK_F4, false, Ext(62), Ext(87), Ext(97), Ext(107)},
    {SDLK_F5, false, Ext(63), Ext(88), Ext(98), Ext(108)},
    {SDLK_F6, false, Ext(64), Ext(89), Ext(99), Ext(109)},
    {SDLK_F7, false, Ext(65), Ext(90), Ext(100), Ext(110)},
    {SDLK_F8, false, Ext(66), Ext(91), Ext(101), Ext(111)},
    {SDLK_F9, false, Ext(67), Ext(92), Ext(102), Ext(112)},
    {SDLK_F10, false, Ext(68), Ext(93), Ext(103), Ext(113)},
    {SDLK_F11, false, Ext(133), Ext(135), Ext(137), Ext(139)},
    {SDLK_F12, false, Ext(134), Ext(136), Ext(138), Ext(140)},
    // The arrow block; Shift gives the digit of the keypad key in the same place.
    {SDLK_HOME, false, Ext(71), '7', Ext(119), Ext(151)},
    {SDLK_UP, false, Ext(72), '8', Ext(141), Ext(152)},
    {SDLK_PAGEUP, false, Ext(73), '9', Ext(132), Ext(153)},
    {SDLK_LEFT, false, Ext(75), '4', Ext(115), Ext(155)},
    {SDLK_RIGHT, false, Ext(77), '6', Ext(116), Ext(157)},
    {SDLK_END, false, Ext(79), '1', Ext(117), Ext(159)},
    {SDLK_DOWN, false, Ext(80), '2', Ext(145), Ext(160)},
    {SDLK_PAGEDOWN, false, Ext(81), '3', Ext(118), Ext(161)},
    {SDLK_INSERT, false, Ext(82), '0', Ext(146), Ext(162)},
    {SDLK_DELETE, false, Ext(83), '.', Ext(147), Ext(163)},
    // The numeric keypad with NumLock off (Alt with keypad digits builds character codes on a
    // PC; that is not offered).
    {SDLK_KP_7, true, Ext(71), '7', Ext(119), None},
    {SDLK_KP_8, true, Ext(72), '8', Ext(141), None},
    {SDLK_KP_9, true, Ext(73), '9', Ext(132), None},
    {SDLK_KP_4, true, Ext(75), '4', Ext(115), None},
    {SDLK_KP_5, true, None, '5', Ext(143), None},
    {SDLK_KP_6, true, Ext(77), '6', Ext(116), None},
    {SDLK_KP_1, true, Ext(79), '1', Ext(117), None},
    {SDLK_KP_2, true, Ext(80), '2', Ext(145), None},
    {SDLK_KP_3, true, Ext(81), '3', Ext(118), None},
    {SDLK_KP_0, true, Ext(82), '0', Ext(146), None},
    {SDLK_KP_PERIOD, true, Ext(83), '.', Ext(147), None},
    // Letters: Ctrl gives the control character, Alt the key's scan code.
    {SDLK_a, false, None, None, 1, Ext(30)},
    {SDLK_b, false, None, None, 2, Ext(48)},
    {SDLK_c, false, None, None, 3, Ext(46)},
    {SDLK_d, false, None, None, 4, Ext(32)},
    {SDLK_e, false, None, None, 5, Ext(18)},
    {SDLK_f, false, None, None, 6, Ext(33)},
    {SDLK_g, false, None, None, 7, Ext(34)},
    {SDLK_h, false, None, None, 8, Ext(35)},
    {SDLK_i, false, None, None, 9, Ext(23)},
    {SDLK_j, false, None, None, 10, Ext(36)},
    {SDLK_k, false, None, None, 11, Ext(37)},
    {SDLK_l, false, None, None, 12, Ext(38)},
    {SDLK_m, false, None, None, 13, Ext(50)},
    {SDLK_n, false, None, None, 14, Ext(49)},
    {SDLK_o, false, None, None, 15, Ext(24)},
    {SDLK_p, false, None, None, 16, Ext(25)},
    {SDLK_q, false, None, None, 17, Ext(16)},
    {SDLK_r, false, None, None, 18, Ext(19)},
    {SDLK_s, false, None, None, 19, Ext(31)},
    {SDLK_t, false, None, None, 20, Ext(20)},
    {SDLK_u, false, None, None, 21, Ext(22)},
    {SDLK_v, false, None, None, 22, Ext(47)},
    {SDLK_w, false, None, None, 23, Ext(17)},
    {SDLK_x, false, None, None, 24, Ext(45)},
    {SDLK_y, false, None, None, 25, Ext(21)},
    {SDLK_z, false, None, None, 26, Ext(44)},
    // The digit row and its neighbours.
    {SDLK_1, false, None, None, None, Ext(120)},
    {SDLK_2, false, None, None, Ext(3), Ext(121)},
    {SDLK_3, false, None, None, None, Ext(122)},
    {SDLK_4, false, None, None, None, Ext(123)},
    {SDLK_5, false, None, None, None, Ext(124)},
    {SDLK_6, false, None, None, 30, Ext(125)},
    {SDLK_7, false, None, None, None, Ext(126)},
    {SDLK_8, false, None, None, None, Ext(127)},
    {SDLK_9, false, None, None, None, Ext(128)},
    {SDLK_0, false, None, None, None, Ext(129)},
    {SDLK_MINUS, false, None, None, 31, Ext(130)},
    {SDLK_EQUALS, false, None, None, None, Ext(131)},
    {SDLK_LEFTBRACKET, false, None, None, 27, Ext(26)},
    {SDLK_RIGHTBRACKET, false, None, None, 29, Ext(27)},
    {SDLK_BACKSLASH, false, None, None, 28, Ext(43)},
    {SDLK_SEMICOLON, false, None, None, None, Ext(39)},
    {SDLK_QUOTE, false, None, None, None, Ext(40)},
    {SDLK_BACKQUOTE, false, None, None, None, Ext(41)},
    {SDLK_COMMA, false, None, None, None, Ext(51)},
    {SDLK_PERIOD, false, None, None, None, Ext(52)},
    {SDLK_SLASH, false, None, None, None, Ext(53)},
};

std::string keyText(int value) {
  if (value == None) return "";
  if (value >= 0x100) return extendedKey(value - 0x100);
  return std::string(1, static_cast<char>(value));
}

}  // namespace

std::string keyTextForSdlKey(SDL_Keycode keycode, unsigned modifiers) {
  for (const SdlKeyRow& row : SdlKeyTable) {
    if (row.keycode != keycode) continue;
    const bool alt = modifiers & KMOD_ALT;
    const bool ctrl = modifiers & KMOD_CTRL;
    const bool shift = modifiers & KMOD_SHIFT;
    if (alt) return keyText(row.alt);
    if (ctrl) return keyText(row.ctrl);
    if (row.keypad && (modifiers & KMOD_NUM)) {
      // NumLock on: the digit comes through text input; Shift turns the key back into a
      // cursor key, as on a PC.
      return shift ? keyText(row.plain) : "";
    }
    return keyText(shift ? row.shift : row.plain);
  }
  return "";
}

std::string keyTextForTextInput(const char* utf8) {
  if (utf8 == nullptr) return "";
  const std::string_view text(utf8);
  std::size_t position = 0;
  char32_t character = 0;
  if (!nextUtf8Character(text, position, character)) return "";
  if (character < 32 || character == 127) return "";
  const int byte = cp437ByteForCharacter(character);
  if (byte < 0) return "";
  return std::string(1, static_cast<char>(byte));
}
