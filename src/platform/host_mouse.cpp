/*
 * Turns mouse tokens such as "Click:10,20" into events and passes them on to the running program.
 * Parsing touches no platform state; taking an event in moves the remembered pointer first, then
 * either answers a click with a letter for the caller or queues the event. Queued events are
 * handed out oldest first.
 */
#include "platform/host_mouse.h"

#include <charconv>

#include "platform/display.h"
#include "platform/platform.h"

namespace {

constexpr int MaxWheelTurns = 100;

// The whole text must be one number: "-3" passes, "12x" and "+3" fail. A refused "12x" has already
// stored 12 in `value`.
bool readInteger(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "X,Y" naming a page pixel.
bool readPagePixel(std::string_view text, int& x, int& y) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && readInteger(text.substr(0, comma), x) &&
         readInteger(text.substr(comma + 1), y) && x >= 0 && x < ScreenWidth && y >= 0 &&
         y < ScreenHeight;
}

}  // namespace

bool parseHostMouseToken(std::string_view token, HostMouseEvent& event) {
  // Filled in separately so that a refused token leaves the caller's event unchanged.
  HostMouseEvent read;
  if (token.starts_with("Click:")) {
    read.kind = HostMouseEvent::Kind::click;
    if (!readPagePixel(token.substr(6), read.x, read.y)) return false;
  } else if (token.starts_with("Wheel:")) {
    read.kind = HostMouseEvent::Kind::wheel;
    const std::string_view argument = token.substr(6);
    const std::size_t at = argument.find('@');
    // Without "@", as in "Wheel:-3", the position stays open until takeInHostMouse fills it in.
    read.atPointer = at == std::string_view::npos;
    if (!readInteger(argument.substr(0, at), read.turns) || read.turns == 0 ||
        read.turns > MaxWheelTurns || read.turns < -MaxWheelTurns ||
        (!read.atPointer && !readPagePixel(argument.substr(at + 1), read.x, read.y)))
      return false;
  } else if (token.starts_with("Drag:")) {
    read.kind = HostMouseEvent::Kind::drag;
    const std::string_view places = token.substr(5);
    // The second comma parts the two ends: "10,20,30,40" gives "10,20" and "30,40".
    std::size_t middle = places.find(',');
    if (middle != std::string_view::npos) middle = places.find(',', middle + 1);
    if (middle == std::string_view::npos ||
        !readPagePixel(places.substr(0, middle), read.x, read.y) ||
        !readPagePixel(places.substr(middle + 1), read.toX, read.toY))
      return false;
  } else {
    return false;
  }
  event = read;
  return true;
}

std::string takeInHostMouse(Platform& platform, const HostMouseEvent& event) {
  HostMouse& mouse = platform.hostMouse;
  HostMouseEvent taken = event;
  if (taken.kind == HostMouseEvent::Kind::wheel && taken.atPointer) {
    taken.x = mouse.pointerX;
    taken.y = mouse.pointerY;
  }
  const bool drag = taken.kind == HostMouseEvent::Kind::drag;
  // The pointer moves even while the mouse is off, so a later wheel turn at the pointer uses the
  // latest place.
  mouse.pointerX = drag ? taken.toX : taken.x;
  mouse.pointerY = drag ? taken.toY : taken.y;
  if (!mouse.on) return "";
  // A zero letter means the click is queued like other events.
  if (taken.kind == HostMouseEvent::Kind::click && mouse.clickLetter) {
    if (const char letter = mouse.clickLetter(platform.display, taken.x, taken.y))
      return std::string(1, letter);
  }
  mouse.events.push_back(taken);
  return "";
}

bool takeHostMouseEvent(Platform& platform, HostMouseEvent& event) {
  HostMouse& mouse = platform.hostMouse;
  if (mouse.events.empty()) return false;
  event = mouse.events.front();
  mouse.events.pop_front();
  return true;
}
