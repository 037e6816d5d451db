#pragma once
// The SDL2 window presenter: the 640 x 350 page stretched to 4:3 at --scale, window events as
// keys and host mouse events. In the window library, which only the window programs link.
#include "platform/display.h"
#include "platform/presenter.h"

extern const PresenterBackend WindowPresenter;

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
