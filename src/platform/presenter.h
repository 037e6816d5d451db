#pragma once
// Shows the visible page: an SDL2 window (the 640 x 350 page stretched to 4:3 at --scale), or
// nothing when headless. Window events become keys in the keyboard queue.
#include <cstdint>

#include "platform/display.h"

struct Platform;
struct WindowBackend;  // the SDL window, renderer and their state, beside the presenter's code

// The text cursor of a line entry blinks: shown, then hidden, this long each.
constexpr double EntryCursorBlinkSeconds = 0.5;

struct Presenter {
  bool headless = true;
  double scale = 1;              // the window's scale (--scale), as asked for or as placed
  bool fitToScreen = false;      // no scale asked for: the window takes its share of the display
  bool entryCursor = false;      // a line entry runs: the window shows a blinking underline
  bool entryCursorShown = false;  // the blink's phase in the last picture
  std::uint64_t shownChanges = ~std::uint64_t{0};  // display.changes when last presented
  double lastPresentSeconds = 0;
  bool closeRequested = false;
  std::uint64_t presentCount = 0;  // window redraws so far
  WindowBackend* window = nullptr;  // the open window; null headless
};

// Where a window goes on a display: its usable area (without task bars), the window's frame
// (title bar and borders, 0 when unknown), and the outcome.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};
struct WindowPlacement {
  double scale = 1;
  int width = 0, height = 0;  // the window's inside: scale x 640 by scale x 480
  int x = 0, y = 0;           // the top-left corner of the window's inside
  bool shrunk = false;        // the scale asked for did not fit and was made smaller
};
// The share of the usable area a window takes when no scale is asked for.
constexpr double DisplayShare = 0.9;
// `fitted`: the largest 4:3 window whose inside fits DisplayShare of the area and which fits the
// area with its frame. Otherwise `scale` as asked for, shrunk to the largest that fits the area
// with its frame where it does not. An unknown area (empty) takes `scale`, or 1 when fitted.
// The window is centred on the area and, where it is larger, placed at its top-left corner, so
// that its title bar stays reachable.
WindowPlacement placeWindow(const ScreenArea& area, const WindowFrame& frame, double scale,
                            bool fitted);

// Draws the entry cursor into the shown colour indexes: an underline in the foreground colour
// along the bottom of the text cell where the next typed character goes.
void drawEntryCursor(const Display& display, ShownIndexes& indexes);

bool openWindow(Platform& platform);      // false (message on stderr) when SDL cannot start
void closeWindow(Platform& platform);
// Takes window events into the keyboard queue and redraws when the page changed
// (at most about 60 times a second).
void pumpWindow(Platform& platform);
// When (in monotonicSeconds) the window next has a redraw due: a change held back by the limit
// of 60 a second, or the entry cursor's next blink; infinity when none is (and headless).
double windowRedrawDue(const Platform& platform);
// Sleeps until the window system has an event for the window, `serialFd` (when not -1) becomes
// readable, or `seconds` have passed; returns at once headless. When the descriptor cannot be
// watched, sleeps at most SerialPollSliceSeconds instead, as for a port that is only polled.
void waitForWindowEvent(Platform& platform, double seconds, int serialFd = -1);
// Stops watching the serial port's descriptor, before it closes.
void stopWatchingSerial(Platform& platform);
