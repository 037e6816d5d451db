#pragma once
// Keys as the programs see them: "" no key, one character (13 Enter, 10 Ctrl-Enter, 27 Esc,
// 8 Backspace, ...) or two characters, NUL and the PC BIOS extended key code.
#include <string>
#include <string_view>

// Extended key codes.
namespace KeyCode {
constexpr int F1 = 59, F10 = 68, ShiftF1 = 84, ShiftF10 = 93, CtrlF1 = 94, CtrlF10 = 103;
constexpr int AltF1 = 104, AltF10 = 113;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80;
constexpr int PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117;
constexpr int CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132;
constexpr int AltA = 30, AltU = 22;
}  // namespace KeyCode

std::string extendedKey(int code);  // NUL + code
bool isExtendedKey(std::string_view key, int code);
// The PC keyboard's extended code for Alt with a letter (either case), or -1.
int altLetterCode(char letter);
