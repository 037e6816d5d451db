// The SDL2 window presenter.
//
// Units: the 640 x 350 page is a streaming texture of the same size; the renderer's logical size
// is 640 x 480, so SDL stretches the page to 4:3 (each page row about 1.37 window rows at scale 1)
// and letterboxes it when the window is resized to another shape.
#include "platform/sdl_presenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_serial_watch.h"

namespace {

constexpr int WindowLogicalWidth = ScreenWidth;
constexpr int WindowLogicalHeight = ScreenWidth * 3 / 4;  // 480
constexpr double PresentInterval = 1.0 / 60;              // at most about 60 redraws a second
constexpr WindowFrame GuessedFrame{32, 0, 0, 0};

}  // namespace

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ShownIndexes indexes{};
  bool exposed = false;  // the window system lost the picture: redraw even without a change
  // The last key press already gave its key text through the key table (Alt and Ctrl chords,
  // Shift with a keypad key): the text input SDL sends for the same press is dropped, so the key
  // arrives once. Cleared by the next key press.
  bool pressGaveKey = false;
  SerialWatch serialWatch;  // ends a wait when the serial device sends
  // The left button: where it went down (in the renderer's 640 x 480 frame) and, once it has
  // moved far enough to be a drag, how far the picture is shown shifted with the pointer.
  struct LeftButton {
    bool held = false;
    bool dragging = false;
    bool released = false;  // a drag just ended: the shift lasts until the map is drawn anew
    int x = 0, y = 0;
    int shiftX = 0, shiftY = 0;
  } leftButton;
};

namespace {

SdlWindow* backendOf(Platform& platform) { return platform.presenter.window; }

// The blink's phase now: shown in the first half of each period.
bool entryCursorPhase(const Platform& platform) {
  if (!platform.presenter.entryCursor) return false;
  const auto halfPeriods = static_cast<long long>(monotonicSeconds() / EntryCursorBlinkSeconds);
  return halfPeriods % 2 == 0;
}

void present(Platform& platform, SdlWindow& backend) {
  const Display& display = platform.display;
  composeShownIndexes(display, backend.indexes);
  platform.presenter.entryCursorShown = entryCursorPhase(platform);
  if (platform.presenter.entryCursorShown) drawEntryCursor(display, backend.indexes);
  std::array<Uint32, ColourCount> colours;
  for (int index = 0; index < ColourCount; ++index) {
    const Rgb colour = shownColour(display, index);
    colours[index] =
        0xFF000000u | (Uint32{colour.red} << 16) | (Uint32{colour.green} << 8) | colour.blue;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(backend.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < ScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* source = backend.indexes.data() + y * ScreenWidth;
      for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[source[x] & (ColourCount - 1)];
    }
    SDL_UnlockTexture(backend.texture);
  }
  SDL_SetRenderDrawColor(backend.renderer, 0, 0, 0, 255);
  SDL_RenderClear(backend.renderer);
  const SDL_Rect target{backend.leftButton.shiftX, backend.leftButton.shiftY, WindowLogicalWidth,
                       WindowLogicalHeight};
  SDL_RenderCopy(backend.renderer, backend.texture, nullptr, &target);
  SDL_RenderPresent(backend.renderer);
  platform.presenter.shownChanges = display.changes;
  platform.presenter.lastPresentSeconds = monotonicSeconds();
  ++platform.presenter.presentCount;
  backend.exposed = false;
}

// Each UTF-8 character of a text-input event is one key.
void takeTextInput(Platform& platform, const char* text) {
  std::string character;
  for (const char* next = text; *next; ++next) {
    character += *next;
    const bool characterEnds = (static_cast<unsigned char>(next[1]) & 0xC0) != 0x80;
    if (characterEnds) {
      std::string key = keyTextForTextInput(character.c_str());
      if (!key.empty()) platform.keyboard.queue.push_back(std::move(key));
      character.clear();
    }
  }
}

// A program without a quit key ends at once; otherwise the close takes its place among the keys,
// to be the quit key where the program waits for a command and no key anywhere else.
void windowClosed(Platform& platform) {
  platform.presenter.closeRequested = true;
  if (platform.windowCloseKey.empty()) throw ProgramExit{0};
  platform.keyboard.queue.emplace_back(WindowCloseMark);
}

// The host mouse in the window. The renderer gives window places in its 640 x 480 logical frame,
// which the page fills; a place in the bars beside it is taken at the page's nearest edge.
constexpr int DragDistance = 3;  // logical pixels the pointer moves before a press is a drag

int pageX(int logicalX) { return std::clamp(logicalX, 0, ScreenWidth - 1); }
int pageY(int logicalY) {
  return std::clamp(logicalY * ScreenHeight / WindowLogicalHeight, 0, ScreenHeight - 1);
}

void pressLeftButton(SdlWindow& backend, int x, int y) {
  if (x < 0 || x >= WindowLogicalWidth || y < 0 || y >= WindowLogicalHeight) return;
  backend.leftButton = {};
  backend.leftButton.held = true;
  backend.leftButton.x = x;
  backend.leftButton.y = y;
}

// While the program follows the mouse, the picture moves with the pointer during a drag.
void moveWithLeftButton(Platform& platform, SdlWindow& backend, int x, int y) {
  SdlWindow::LeftButton& button = backend.leftButton;
  if (!button.held) return;
  if (std::abs(x - button.x) >= DragDistance || std::abs(y - button.y) >= DragDistance)
    button.dragging = true;
  if (button.dragging && platform.hostMouse.on) {
    button.shiftX = x - button.x;
    button.shiftY = y - button.y;
    backend.exposed = true;
  }
}

// A press let go where it went down is a click there; one that moved is a drag.
void releaseLeftButton(Platform& platform, SdlWindow& backend, int x, int y) {
  SdlWindow::LeftButton& button = backend.leftButton;
  if (!button.held) return;
  moveWithLeftButton(platform, backend, x, y);
  button.held = false;
  HostMouseEvent event;
  event.x = pageX(button.x);
  event.y = pageY(button.y);
  if (button.dragging) {
    event.kind = HostMouseEvent::Kind::drag;
    event.toX = pageX(x);
    event.toY = pageY(y);
    button.released = true;
  }
  std::string letter = takeInHostMouse(platform, event);
  if (!letter.empty()) platform.keyboard.queue.push_back(std::move(letter));
}

// A wheel turn at the pointer's place when it turned.
void turnWheel(Platform& platform, SdlWindow& backend, const SDL_MouseWheelEvent& wheel) {
  const int turns = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (turns == 0) return;
  float x = 0, y = 0;
  SDL_RenderWindowToLogical(backend.renderer, wheel.mouseX, wheel.mouseY, &x, &y);
  HostMouseEvent event;
  event.kind = HostMouseEvent::Kind::wheel;
  event.x = pageX(static_cast<int>(std::floor(x)));
  event.y = pageY(static_cast<int>(std::floor(y)));
  event.turns = turns;
  takeInHostMouse(platform, event);
}

// The display's usable area, or an empty one when SDL cannot tell.
ScreenArea usableArea() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.x, bounds.y, bounds.w, bounds.h};
}

}  // namespace

WindowPlacement placeWindow(const ScreenArea& area, const WindowFrame& frame, double scale,
                            bool fitted) {
  WindowPlacement placement;
  placement.scale = fitted ? 1 : scale;
  const int frameWidth = frame.left + frame.right;
  const int frameHeight = frame.top + frame.bottom;
  if (area.width > 0 && area.height > 0) {
    const double largest = std::min(double(area.width - frameWidth) / WindowLogicalWidth,
                                    double(area.height - frameHeight) / WindowLogicalHeight);
    if (fitted) {
      placement.scale = std::min({largest, DisplayShare * area.width / WindowLogicalWidth,
                                  DisplayShare * area.height / WindowLogicalHeight});
    } else if (scale > largest) {
      placement.scale = largest;
      placement.shrunk = true;
    }
    placement.scale = std::max(placement.scale, MinimumScale);
  }
  // Whole pixels, not above the scale (a hair added so that exact products stay whole).
  constexpr double Hair = 1e-9;
  placement.width = static_cast<int>(placement.scale * WindowLogicalWidth + Hair);
  placement.height = static_cast<int>(placement.scale * WindowLogicalHeight + Hair);
  placement.x = area.x + frame.left + std::max(0, (area.width - placement.width - frameWidth) / 2);
  placement.y =
      area.y + frame.top + std::max(0, (area.height - placement.height - frameHeight) / 2);
  return placement;
}

void drawEntryCursor(const Display& display, ShownIndexes& indexes) {
  int row = display.cursorRow, column = display.cursorColumn;
  if (column > TextColumns) {  // past the row's end: the next character starts the next row
    column = 1;
    row = std::min(row + 1, textRowCount(display));
  }
  const int cellHeight = display.textScreenShown ? TextScreenCellHeight : CellSize;
  const std::uint8_t colour = static_cast<std::uint8_t>(display.foreground & (ColourCount - 1));
  const int left = (column - 1) * CellSize;
  for (int line = cellHeight - 2; line < cellHeight; ++line) {
    std::uint8_t* pixels = indexes.data() + ((row - 1) * cellHeight + line) * ScreenWidth + left;
    std::fill(pixels, pixels + CellSize, colour);
  }
}

namespace {

bool openSdlWindow(Platform& platform) {
  Presenter& presenter = platform.presenter;
  if (presenter.window) return true;
  // The page is one small texture: the software renderer draws it without loading a GL driver
  // and its threads. These are defaults only: SDL_RENDER_DRIVER (or
  // SDL_FRAMEBUFFER_ACCELERATION) in the user's environment still chooses another.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Ctrl-C and SIGTERM end the program as they do headless. SDL would turn them into a window
  // close, which at a question or a "hit any key" page is no key at all, so they would go unheard.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", platform.options.programName.c_str(),
                 SDL_GetError());
    return false;
  }
  auto backend = std::make_unique<SdlWindow>();
  std::string title = platform.options.programName;
  for (char& character : title) {
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  // Created hidden at the size that fits without a frame, then sized and placed again once the
  // window system has told its frame, and only then shown.
  const ScreenArea area = usableArea();
  WindowPlacement placement = placeWindow(area, {}, presenter.scale, presenter.fitToScreen);
  backend->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                     SDL_WINDOWPOS_UNDEFINED, placement.width, placement.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (backend->window) {
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(backend->window, &frame.top, &frame.left, &frame.bottom,
                                 &frame.right) != 0) {
      frame = GuessedFrame;  // not told before the window is shown: room for a title bar
    }
    placement = placeWindow(area, frame, presenter.scale, presenter.fitToScreen);
    if (placement.shrunk) {
      std::fprintf(stderr,
                   "%s: --scale %g does not fit the screen (%d x %d usable): the window is "
                   "%d x %d instead\n",
                   platform.options.programName.c_str(), presenter.scale, area.width, area.height,
                   placement.width, placement.height);
    }
    SDL_SetWindowSize(backend->window, placement.width, placement.height);
    SDL_SetWindowPosition(backend->window, placement.x, placement.y);
    SDL_ShowWindow(backend->window);
    presenter.scale = placement.scale;
  }
  if (backend->window) {
    // No vsync: a present must not hold up the program's polling.
    backend->renderer = SDL_CreateRenderer(backend->window, -1, 0);
    if (!backend->renderer) {
      backend->renderer = SDL_CreateRenderer(backend->window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (backend->renderer) {
    SDL_RenderSetLogicalSize(backend->renderer, WindowLogicalWidth, WindowLogicalHeight);
    backend->texture = SDL_CreateTexture(backend->renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  }
  if (!backend->texture) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", platform.options.programName.c_str(),
                 SDL_GetError());
    if (backend->renderer) SDL_DestroyRenderer(backend->renderer);
    if (backend->window) SDL_DestroyWindow(backend->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_StartTextInput();
  presenter.window = backend.release();
  present(platform, *backendOf(platform));
  return true;
}

void closeSdlWindow(Platform& platform) {
  SdlWindow* backend = backendOf(platform);
  if (!backend) return;
  stopSerialWatch(backend->serialWatch);
  SDL_StopTextInput();
  SDL_DestroyTexture(backend->texture);
  SDL_DestroyRenderer(backend->renderer);
  SDL_DestroyWindow(backend->window);
  delete backend;
  platform.presenter.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double sdlWindowRedrawDue(const Platform& platform) {
  const Presenter& presenter = platform.presenter;
  const SdlWindow* backend = presenter.window;
  double due = std::numeric_limits<double>::infinity();
  if (backend == nullptr) return due;
  if (platform.display.changes != presenter.shownChanges || backend->exposed) {
    due = presenter.lastPresentSeconds + PresentInterval;
  }
  if (presenter.entryCursor) {
    const double halfPeriods = std::floor(monotonicSeconds() / EntryCursorBlinkSeconds);
    due = std::min(due, (halfPeriods + 1) * EntryCursorBlinkSeconds);
  }
  return due;
}

void waitForSdlWindowEvent(Platform& platform, double seconds, int serialFd) {
  SdlWindow* backend = backendOf(platform);
  if (backend == nullptr) return;
  if (serialFd >= 0 && !armSerialWatch(backend->serialWatch, serialFd))
    seconds = std::min(seconds, SerialPollSliceSeconds);
  const int milliseconds = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 3600.0) * 1000));
  SDL_WaitEventTimeout(nullptr, milliseconds);  // leaves the event queued for pumpWindow
}

void stopWatchingSerialInSdlWindow(Platform& platform) {
  SdlWindow* backend = backendOf(platform);
  if (backend) stopSerialWatch(backend->serialWatch);
}

// Returns quickly: takes what the window system has queued, then redraws when the page changed
// and the last redraw is at least a 60th of a second old.
void pumpSdlWindow(Platform& platform) {
  SdlWindow* backend = backendOf(platform);
  if (!backend) return;
  // The program has taken the drag and drawn the map anew since: it is shown unshifted.
  if (backend->leftButton.released) {
    backend->leftButton = {};
    backend->exposed = true;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_TEXTINPUT:
        if (!backend->pressGaveKey) takeTextInput(platform, event.text.text);
        break;
      case SDL_KEYDOWN: {
        std::string key = keyTextForSdlKey(event.key.keysym.sym, event.key.keysym.mod);
        backend->pressGaveKey = !key.empty();
        if (!key.empty()) platform.keyboard.queue.push_back(std::move(key));
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          backend->exposed = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
          pressLeftButton(*backend, event.button.x, event.button.y);
        break;
      case SDL_MOUSEMOTION:
        moveWithLeftButton(platform, *backend, event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
          releaseLeftButton(platform, *backend, event.button.x, event.button.y);
        break;
      case SDL_MOUSEWHEEL:
        turnWheel(platform, *backend, event.wheel);
        break;
      case SDL_QUIT:
        windowClosed(platform);
        break;
      default:
        break;
    }
  }
  const bool changed = platform.display.changes != platform.presenter.shownChanges ||
                       entryCursorPhase(platform) != platform.presenter.entryCursorShown;
  if ((changed || backend->exposed) &&
      monotonicSeconds() - platform.presenter.lastPresentSeconds >= PresentInterval) {
    present(platform, *backend);
  }
}

}  // namespace

const PresenterBackend WindowPresenter{.watched = true,
                                       .open = openSdlWindow,
                                       .close = closeSdlWindow,
                                       .pump = pumpSdlWindow,
                                       .redrawDue = sdlWindowRedrawDue,
                                       .wait = waitForSdlWindowEvent,
                                       .stopWatchingSerial = stopWatchingSerialInSdlWindow};
