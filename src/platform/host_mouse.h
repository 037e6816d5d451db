#pragma once
// The host mouse: left clicks, wheel turns and drags with the left button in the window, and the
// key script's <Click:X,Y>, <Wheel:N>, <Wheel:N@X,Y> and <Drag:X1,Y1,X2,Y2>, all in page pixels
// (0 <= X < 640, 0 <= Y < 350; N > 0 turns away from the user). They last until the program next
// asks for a key. Only a program that follows the host mouse turns it on (the editor, while no
// serial pointing device is set up); a click that the program's `clickLetter` reads as a letter
// is then typed as that letter.
#include <deque>
#include <string>
#include <string_view>

#include "platform/display.h"

struct Platform;

struct HostMouseEvent {
  enum class Kind { click, wheel, drag } kind = Kind::click;
  int x = 0;      // the page pixel clicked, the pointer's during a wheel turn, a drag's start
  int y = 0;
  int toX = 0;    // drag: where the button was let go
  int toY = 0;
  int turns = 0;  // wheel
  bool atPointer = false;  // wheel: at the pointer's last place (x and y are filled in on taking)
};

struct HostMouse {
  bool on = false;
  std::deque<HostMouseEvent> events;  // not yet taken by the program
  // Where the last click, wheel turn or drag left the pointer: the page centre before any.
  int pointerX = ScreenWidth / 2;
  int pointerY = ScreenHeight / 2;
  // The letter a click at page pixel (x, y) types, or 0: given by the program, which knows what
  // its screen shows. None: every click waits as an event.
  char (*clickLetter)(const Display& display, int x, int y) = nullptr;
};

// The argument of a <Click:X,Y>, <Wheel:N>, <Wheel:N@X,Y> or <Drag:X1,Y1,X2,Y2> token (without
// the brackets); false for any other.
bool parseHostMouseToken(std::string_view token, HostMouseEvent& event);
// Takes an event in (nothing while the host mouse is off). Returns the letter a click types,
// else "" (the event then waits for takeHostMouseEvent).
std::string takeInHostMouse(Platform& platform, const HostMouseEvent& event);
// The oldest event not yet taken; false when there is none.
bool takeHostMouseEvent(Platform& platform, HostMouseEvent& event);
