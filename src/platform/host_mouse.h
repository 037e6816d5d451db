#pragma once
// The host mouse: left clicks and wheel turns in the window, and the key script's <Click:X,Y>
// and <Wheel:N>, all in page pixels (0 <= X < 640, 0 <= Y < 350; N > 0 turns away from the user).
// They last until the program next asks for a key. Only a program that follows the host mouse
// turns it on (the editor, while no serial pointing device is set up); a click on a letter of the
// command line on the last text row is then typed as that letter.
#include <deque>
#include <string>
#include <string_view>

struct Display;
struct Platform;

struct HostMouseEvent {
  enum class Kind { click, wheel } kind = Kind::click;
  int x = 0;      // click: page pixel
  int y = 0;
  int turns = 0;  // wheel
};

struct HostMouse {
  bool on = false;
  std::deque<HostMouseEvent> events;  // not yet taken by the program
};

// The argument of a <Click:X,Y> or <Wheel:N> token (without the brackets); false for any other.
bool parseHostMouseToken(std::string_view token, HostMouseEvent& event);
// The letter that a click at page pixel (x, y) types: the first letter of the command-line item
// under it ("EDIT CMDS:  Add, Begin, ..." on the last row of the graphics text), or 0.
char commandLetterAt(const Display& display, int x, int y);
// Takes a click or wheel turn in (nothing while the host mouse is off). Returns the letter a click
// on a command line types, else "" (the event then waits for takeHostMouseEvent).
std::string takeInHostMouse(Platform& platform, const HostMouseEvent& event);
// The oldest event not yet taken; false when there is none.
bool takeHostMouseEvent(Platform& platform, HostMouseEvent& event);
