#pragma once
// Shows the visible page. A presenter is a record of functions, chosen once when the platform is
// made: the headless one (headless_presenter.cpp: nothing is shown, the page lives on in memory
// only) or the SDL2 window (sdl_presenter.h, in the window library that only the window programs
// link). Window events become keys in the keyboard queue.
#include <cstdint>

struct Platform;
struct SdlWindow;  // the SDL window, renderer and their state, beside the window presenter's code

// The text cursor of a line entry blinks: shown, then hidden, this long each.
constexpr double EntryCursorBlinkSeconds = 0.5;

// What a presenter does: the functions below call these.
struct PresenterBackend {
  bool watched;  // a person sees the page and can answer it (someoneWatches)
  bool (*open)(Platform& platform);
  void (*close)(Platform& platform);
  void (*pump)(Platform& platform);
  double (*redrawDue)(const Platform& platform);
  void (*wait)(Platform& platform, double seconds, int serialFd);
  void (*stopWatchingSerial)(Platform& platform);
};

// Nobody sees the page: nothing to open, pump or redraw; a wait only sleeps.
extern const PresenterBackend HeadlessPresenter;

struct Presenter {
  const PresenterBackend* backend = &HeadlessPresenter;
  double scale = 1;              // the window's scale (--scale), as asked for or as placed
  bool fitToScreen = false;      // no scale asked for: the window takes its share of the display
  bool entryCursor = false;      // a line entry runs: the window shows a blinking underline
  bool entryCursorShown = false;  // the blink's phase in the last picture
  std::uint64_t shownChanges = ~std::uint64_t{0};  // display.changes when last presented
  double lastPresentSeconds = 0;
  bool closeRequested = false;
  std::uint64_t presentCount = 0;  // window redraws so far
  SdlWindow* window = nullptr;     // the window presenter's open window; null otherwise
};

// False (message on stderr) when the window cannot be opened; true headless.
bool openWindow(Platform& platform);
void closeWindow(Platform& platform);
// Takes window events into the keyboard queue and redraws when the page changed
// (at most about 60 times a second).
void pumpWindow(Platform& platform);
// When (in monotonicSeconds) the window next has a redraw due: a change held back by the limit
// of 60 a second, or the entry cursor's next blink; infinity when none is (and headless).
double windowRedrawDue(const Platform& platform);
// Sleeps until the window system has an event for the window, `serialFd` (when not -1) becomes
// readable, or `seconds` have passed; headless only the descriptor or the time ends it. When the
// window cannot watch the descriptor, it sleeps at most SerialPollSliceSeconds instead, as for a
// port that is only polled.
void waitForWindowEvent(Platform& platform, double seconds, int serialFd = -1);
// Stops watching the serial port's descriptor, before it closes.
void stopWatchingSerial(Platform& platform);
