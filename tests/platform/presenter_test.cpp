// The SDL window presenter through SDL's dummy video driver: a real window and renderer without a
// display, fed with synthetic SDL events.
#include "platform/presenter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

// Opening SDL's video leaves a buffer of libdbus's own behind, which SDL cannot free: not ours to
// report under the leak checker.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct DummyWindow {
  DummyWindow() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PlatformOptions options;
    options.programName = "veldor";
    options.silent = true;
    // makePlatform only looks for a display before it opens the window.
    const char* display = std::getenv("DISPLAY");
    if (display) savedDisplay = display;
    setenv("DISPLAY", ":dummy", 1);
    int status = -1;
    platform = makePlatform(options, status);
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

std::vector<std::string> takeQueue(Platform& platform) {
  std::vector<std::string> keys(platform.keyboard.queue.begin(), platform.keyboard.queue.end());
  platform.keyboard.queue.clear();
  return keys;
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

// Closing the window is the program's quit key, or ends a program that has none at once.
TEST(Window, ClosingGivesTheQuitKeyOrEndsTheProgram) {
  DummyWindow window;
  if (!window.platform) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
  Platform& platform = *window.platform;
  SDL_Event quit{};
  quit.type = SDL_QUIT;

  platform.windowCloseKey = "Q";
  SDL_PushEvent(&quit);
  pumpWindow(platform);
  EXPECT_EQ(takeQueue(platform), std::vector<std::string>{"Q"});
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
