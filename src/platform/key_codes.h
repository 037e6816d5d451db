#pragma once
// Keys as the programs see them: "" no key, one character (13 Enter, 10 Ctrl-Enter, 27 Esc,
// 8 Backspace, ...) or two characters, NUL and the PC BIOS extended key code.
#include <string>
#include <string_view>

// Extended key codes. F1-F10 are 59-68; Shift, Ctrl and Alt with F1-F10 follow in runs of ten.
namespace KeyCode {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67;
constexpr int F10 = 68;
constexpr int ShiftF1 = 84, ShiftF2 = 85, ShiftF3 = 86, ShiftF4 = 87, ShiftF5 = 88, ShiftF6 = 89;
constexpr int ShiftF7 = 90, ShiftF8 = 91, ShiftF9 = 92, ShiftF10 = 93;
constexpr int CtrlF1 = 94, CtrlF10 = 103, AltF1 = 104, AltF10 = 113;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80;
constexpr int PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117;
constexpr int CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132;
constexpr int AltA = 30, AltU = 22;
}  // namespace KeyCode

std::string extendedKey(int code);  // NUL + code
bool isExtendedKey(std::string_view key, int code);
// The PC keyboard's extended code for Alt with a letter (either case), or -1.
int altLetterCode(char letter);
