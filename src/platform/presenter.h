#pragma once
// Shows the visible page: an SDL2 window (the 640 x 350 page stretched to 4:3 at --scale), or
// nothing when headless. Window events become keys in the keyboard queue.
#include <cstdint>

struct Platform;

struct Presenter {
  bool headless = true;
  int scale = 2;
  std::uint64_t shownChanges = ~std::uint64_t{0};  // display.changes when last presented
  double lastPresentSeconds = 0;
  bool closeRequested = false;
  std::uint64_t presentCount = 0;  // window redraws so far
  void* window = nullptr;  // backend state
};

bool openWindow(Platform& platform);      // false (message on stderr) when SDL cannot start
void closeWindow(Platform& platform);
// Takes window events into the keyboard queue and redraws when the page changed
// (at most about 60 times a second).
void pumpWindow(Platform& platform);
