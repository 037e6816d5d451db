// The SDL window presenter through SDL's dummy video driver: a real window and renderer without a
// display, fed with synthetic SDL events.
#include "platform/sdl_presenter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl_window.h"
#include "serial_wait_check.h"

// Opening SDL's video leaves a buffer of libdbus's own behind, which SDL cannot free: not ours to
// report under the leak checker.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct DummyWindow {
  explicit DummyWindow(bool silent = true) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PlatformOptions options;
    options.programName = "veldor";
    options.silent = silent;
    // makePlatform only looks for a display before it opens the window.
    const char* display = std::getenv("DISPLAY");
    if (display) savedDisplay = display;
    setenv("DISPLAY", ":dummy", 1);
    int status = -1;
    platform = makePlatform(options, status, SdlWindowBackends);
    if (savedDisplay.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", savedDisplay.c_str(), 1);
    }
  }
  ~DummyWindow() {
    if (platform) closeWindow(*platform);
  }
  std::unique_ptr<Platform> platform;
  std::string savedDisplay;
};

void pushKeyDown(SDL_Keycode keycode, Uint16 modifiers) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = keycode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void pushTextInput(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

// A left button event at (x, y) of the renderer's 640 x 480 frame (no window named, so SDL leaves
// the place as it is).
void pushLeftButton(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void pushMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.state = SDL_BUTTON_LMASK;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

std::vector<std::string> takeQueue(Platform& platform) {
  std::vector<std::string> keys(platform.keyboard.queue.begin(), platform.keyboard.queue.end());
  platform.keyboard.queue.clear();
  return keys;
}

// makePlatform shows the page through the window it is given, someone watches it, and the tones
// go to the audio queue unless --silent.
TEST(Window, MakePlatformOpensTheWindowItIsGiven) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "--silent" : "sound");
    DummyWindow window(silent);
    if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
    const Platform& platform = *window.platform;
    EXPECT_EQ(platform.presenter.backend, &WindowPresenter);
    EXPECT_NE(platform.presenter.window, nullptr);
    EXPECT_TRUE(someoneWatches(platform));
    EXPECT_EQ(platform.tone.backend, silent ? &SilentTone : &AudioQueueTone);
    EXPECT_EQ(platform.tone.audio, nullptr) << "no device before the first tone";
  }
}

// A press that gives its key text through the key table comes once, even though SDL also sends
// text input for it; a plain character comes through text input only.
TEST(Window, EveryKeyPressArrivesOnce) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  struct Row {
    const char* name;
    SDL_Keycode keycode;
    Uint16 modifiers;
    const char* text;  // the text input SDL sends for the press, or nullptr
    std::string key;
  } rows[] = {
      {"plain letter", SDLK_a, KMOD_NONE, "a", "a"},
      {"shifted letter", SDLK_a, KMOD_LSHIFT, "A", "A"},
      {"Alt-A", SDLK_a, KMOD_LALT, "a", std::string("\0\x1E", 2)},
      {"Alt-1", SDLK_1, KMOD_LALT, "1", std::string("\0\x78", 2)},
      {"Shift-Left", SDLK_LEFT, KMOD_LSHIFT, nullptr, "4"},
      {"Shift with keypad 4, NumLock off", SDLK_KP_4, KMOD_LSHIFT, "4", "4"},
      {"Ctrl-Enter", SDLK_RETURN, KMOD_LCTRL, nullptr, "\n"},
      {"F1", SDLK_F1, KMOD_NONE, nullptr, std::string("\0\x3B", 2)},
  };
  for (const Row& row : rows) {
    pushKeyDown(row.keycode, row.modifiers);
    if (row.text) pushTextInput(row.text);
    pumpWindow(platform);
    EXPECT_EQ(takeQueue(platform), std::vector<std::string>{row.key}) << row.name;
  }
  // A modifier pressed alone gives no key and lets the text of the next press through.
  pushKeyDown(SDLK_LALT, KMOD_LALT);
  pushKeyDown(SDLK_b, KMOD_NONE);
  pushTextInput("b");
  pushTextInput("c");
  pumpWindow(platform);
  EXPECT_EQ(takeQueue(platform), (std::vector<std::string>{"b", "c"}));
}

TEST(Window, RedrawsOnlyOnChangeAndAtMostSixtyTimesASecond) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  const std::uint64_t opened = platform.presenter.presentCount;
  EXPECT_EQ(opened, 1u) << "the first picture is shown when the window opens";
  for (int pump = 0; pump < 200; ++pump) pumpWindow(platform);
  EXPECT_EQ(platform.presenter.presentCount, opened) << "nothing changed: no redraw";

  // Changes all the time for a quarter of a second: about 15 redraws, never more.
  constexpr double Seconds = 0.25;
  const double start = monotonicSeconds();
  int colour = 0;
  while (monotonicSeconds() - start < Seconds) {
    plotPoint(platform.display, 10, 10, ++colour & 15);
    pumpWindow(platform);
  }
  const std::uint64_t redraws = platform.presenter.presentCount - opened;
  EXPECT_GE(redraws, 1u);
  EXPECT_LE(redraws, static_cast<std::uint64_t>(Seconds * 60) + 1);

  // Drawing on the hidden page changes nothing that is shown.
  SDL_Delay(20);
  pumpWindow(platform);
  const std::uint64_t settled = platform.presenter.presentCount;
  setPages(platform.display, 1, 0);
  drawLine(platform.display, 0, 0, 639, 349, 12);
  SDL_Delay(20);
  pumpWindow(platform);
  EXPECT_EQ(platform.presenter.presentCount, settled);
}

// A left press let go where it went down is a click there; one that moved on the way is a drag
// from where it went down to where it was let go, in page pixels.
TEST(Window, APressThatMovesIsADragAndOneThatStaysAClick) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  platform.hostMouse.on = true;
  pushLeftButton(SDL_MOUSEBUTTONDOWN, 100, 96);
  pushMotion(150, 200);
  pushLeftButton(SDL_MOUSEBUTTONUP, 160, 240);
  pushLeftButton(SDL_MOUSEBUTTONDOWN, 300, 48);
  pushLeftButton(SDL_MOUSEBUTTONUP, 301, 49);
  pumpWindow(platform);
  HostMouseEvent event;
  ASSERT_TRUE(takeHostMouseEvent(platform, event));
  EXPECT_EQ(event.kind, HostMouseEvent::Kind::drag);
  EXPECT_EQ(event.x, 100);
  EXPECT_EQ(event.y, 70);
  EXPECT_EQ(event.toX, 160);
  EXPECT_EQ(event.toY, 175);
  ASSERT_TRUE(takeHostMouseEvent(platform, event));
  EXPECT_EQ(event.kind, HostMouseEvent::Kind::click);
  EXPECT_EQ(event.x, 300);
  EXPECT_EQ(event.y, 35);
  EXPECT_FALSE(takeHostMouseEvent(platform, event));
}

// Without --scale the window is the largest 4:3 one that fits 90 % of the usable area, centred on
// it; a scale asked for is kept where it fits with the frame and shrunk to fit where not.
TEST(WindowPlacement, FitsItsShareOfTheScreenOrTheScaleAskedFor) {
  struct Row {
    const char* name;
    ScreenArea area;
    WindowFrame frame;
    double scale;
    bool fitted;
    int width, height, x, y;
    bool shrunk;
  } rows[] = {
      {"laptop 1366 x 768", {0, 0, 1366, 768}, {}, 1, true, 921, 691, 222, 38, false},
      {"laptop with a panel and a title bar", {0, 27, 1366, 741}, {30, 2, 2, 2}, 1, true, 889,
       666, 238, 78, false},
      {"full HD", {0, 0, 1920, 1080}, {32, 0, 0, 0}, 1, true, 1296, 972, 312, 70, false},
      {"a second screen to the right", {1920, 0, 1280, 1024}, {}, 1, true, 1152, 864, 1984, 80,
       false},
      {"display unknown", {}, {}, 1, true, 640, 480, 0, 0, false},
      {"a tiny screen", {0, 0, 100, 80}, {}, 1, true, 160, 120, 0, 0, false},
      {"--scale 2 on the laptop", {0, 0, 1366, 768}, {32, 0, 0, 0}, 2, false, 981, 736, 192, 32,
       true},
      {"--scale 1.5 on full HD", {0, 0, 1920, 1080}, {}, 1.5, false, 960, 720, 480, 180, false},
      {"--scale 3 on an unknown display", {}, {}, 3, false, 1920, 1440, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WindowPlacement placement = placeWindow(row.area, row.frame, row.scale, row.fitted);
    EXPECT_EQ(placement.width, row.width);
    EXPECT_EQ(placement.height, row.height);
    EXPECT_EQ(placement.x, row.x);
    EXPECT_EQ(placement.y, row.y);
    EXPECT_EQ(placement.shrunk, row.shrunk);
  }
}

// The entry cursor is an underline in the text colour along the bottom of the cell where the
// next character goes; it is drawn into the window's picture only, never onto the page.
TEST(EntryCursor, UnderlinesTheCellOfTheNextCharacter) {
  struct Row {
    const char* name;
    bool textScreen;
    int row, column;
    int left, top, height;  // the cell the underline is in, and its height
  } rows[] = {
      {"graphics row 41", false, 41, 12, 88, 320, 8},
      {"past the last column", false, 5, 81, 0, 40, 8},
      {"text screen", true, 3, 1, 0, 28, 14},
  };
  for (const Row& row : rows) {
    auto display = std::make_unique<Display>();
    resetDisplay(*display);
    if (row.textScreen) useTextScreen(*display);
    setTextColour(*display, 14, 0);
    moveTextCursor(*display, row.row, 1);
    for (int column = 1; column < row.column; ++column) printText(*display, " ", false);
    auto indexes = std::make_unique<ShownIndexes>();
    composeShownIndexes(*display, *indexes);
    const ShownIndexes before = *indexes;
    drawEntryCursor(*display, *indexes);
    int changed = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * ScreenWidth + x;
        const bool underline = x >= row.left && x < row.left + CellSize &&
                               y >= row.top + row.height - 2 && y < row.top + row.height;
        EXPECT_EQ((*indexes)[at], underline ? 14 : before[at]) << row.name << " at " << x << "," << y;
        changed += (*indexes)[at] != before[at];
      }
    }
    EXPECT_EQ(changed, 2 * CellSize) << row.name;
    composeShownIndexes(*display, *indexes);
    EXPECT_EQ(*indexes, before) << row.name << ": the page itself holds no cursor";
  }
}

// Line entry turns the window's cursor on while it runs, and off however it ends.
TEST(EntryCursor, IsOnOnlyWhileALineIsEntered) {
  auto platform = makeHeadlessPlatform();
  bool onDuringEntry = false;
  platform->keyboard.queue = {"A"};
  std::string error;
  ASSERT_TRUE(loadKeyScript(*platform, "", error));
  try {
    enterLine(*platform);
  } catch (const ProgramExit&) {
    onDuringEntry = true;  // the script ran out inside the entry
  }
  EXPECT_TRUE(onDuringEntry);
  EXPECT_FALSE(platform->presenter.entryCursor) << "off after the entry was left";
  platform->keyboard.queue = {"B", "\r"};
  EXPECT_EQ(enterLine(*platform), "B");
  EXPECT_FALSE(platform->presenter.entryCursor);
}

// The idle wait sleeps until the window's next redraw is due: a change held back by the limit of
// 60 a second, or the entry cursor's next blink; with neither, nothing is due.
TEST(Window, ARedrawIsDueOnlyForAChangeOrTheEntryCursor) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  pumpWindow(platform);
  EXPECT_EQ(windowRedrawDue(platform), std::numeric_limits<double>::infinity()) << "idle";
  plotPoint(platform.display, 10, 10, 12);
  EXPECT_DOUBLE_EQ(windowRedrawDue(platform), platform.presenter.lastPresentSeconds + 1.0 / 60);
  SDL_Delay(20);
  pumpWindow(platform);
  EXPECT_EQ(windowRedrawDue(platform), std::numeric_limits<double>::infinity()) << "shown";
  platform.presenter.entryCursor = true;
  const double now = monotonicSeconds();
  EXPECT_GT(windowRedrawDue(platform), now - 0.001);
  EXPECT_LE(windowRedrawDue(platform), now + EntryCursorBlinkSeconds);
  platform.presenter.entryCursor = false;
  auto headless = makeHeadlessPlatform();
  EXPECT_EQ(windowRedrawDue(*headless), std::numeric_limits<double>::infinity());
}

// In a window, a thread watches the serial device's descriptor for the wait.
TEST(Window, OnlyNewSerialBytesEndTheWait) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  expectOnlyNewSerialBytesEndTheWait(*window.platform);
}

// Closing the window is the program's quit key where it waits for a command and no key anywhere
// else, in its place among the keys typed; a program that has no quit key ends at once.
TEST(Window, ClosingGivesTheQuitKeyAtACommandOrEndsTheProgram) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  SDL_Event quit{};
  quit.type = SDL_QUIT;

  platform.windowCloseKey = "Q";
  pushTextInput("a");
  SDL_PushEvent(&quit);
  pushTextInput("b");
  SDL_PushEvent(&quit);
  EXPECT_EQ(pollKey(platform), "a");
  EXPECT_EQ(pollKey(platform), "b");  // the close before it was no key
  EXPECT_EQ(pollCommandKey(platform), "Q");
  EXPECT_EQ(pollCommandKey(platform), "");
  EXPECT_TRUE(platform.presenter.closeRequested);

  platform.windowCloseKey.clear();
  SDL_PushEvent(&quit);
  try {
    pumpWindow(platform);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

}  // namespace
