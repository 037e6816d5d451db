/*
 * Turns the key script's click and wheel tokens into events and decides what becomes of each event
 * taken in. A click first goes through a lookup of the screen's text: on a command-line item it
 * comes back as a letter to type, otherwise it joins the queue in the platform's HostMouse, as
 * wheel turns do. The program takes events from that queue oldest first, and has to do so before
 * it asks for another key, because nextKey clears the queue.
 */
#include "platform/host_mouse.h"

#include <charconv>

#include "platform/display.h"
#include "platform/platform.h"

namespace {

constexpr int MaxWheelTurns = 100;

bool readInteger(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12x" is refused; from_chars takes a minus sign but no
  // plus.
  return error == std::errc() && end == text.data() + text.size();
}

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool parseHostMouseToken(std::string_view token, HostMouseEvent& event) {
  if (token.starts_with("Click:")) {
    const std::string_view place = token.substr(6);
    const std::size_t comma = place.find(',');
    int x = 0, y = 0;
    if (comma == std::string_view::npos || !readInteger(place.substr(0, comma), x) ||
        !readInteger(place.substr(comma + 1), y) || x < 0 || x >= ScreenWidth || y < 0 ||
        y >= ScreenHeight)
      return false;
    event = {HostMouseEvent::Kind::click, x, y, 0};
    return true;
  }
  if (token.starts_with("Wheel:")) {
    int turns = 0;
    if (!readInteger(token.substr(6), turns) || turns == 0 || turns > MaxWheelTurns ||
        turns < -MaxWheelTurns)
      return false;
    event = {HostMouseEvent::Kind::wheel, 0, 0, turns};
    return true;
  }
  return false;
}

char commandLetterAt(const Display& display, int x, int y) {
  if (display.textScreenShown || x < 0 || x >= ScreenWidth || y < 0) return 0;
  // This is also the upper bound on y, which has no check of its own above.
  if (y / CellSize != GraphicsTextRows - 1) return 0;
  const auto& cells = display.pages[static_cast<std::size_t>(display.visiblePage)].cells;
  const std::size_t rowStart = static_cast<std::size_t>(TextColumns * (GraphicsTextRows - 1));
  const int column = x / CellSize;
  const auto at = [&](int c) { return static_cast<char>(cells[rowStart + static_cast<std::size_t>(c)]); };
  // The items follow the command line's name and its colon, between commas; a click anywhere
  // on an item types its first letter.
  int colon = -1;
  for (int c = 0; c < TextColumns && colon < 0; ++c)
    if (at(c) == ':') colon = c;
  if (colon < 0 || column <= colon || at(column) == ' ' || at(column) == ',') return 0;
  // In "EDIT CMDS:  Add, Begin" a click on column 19, the g, walks back to 16, just after the
  // comma, then over the blank to 17 and gives B. The clicked column is not blank, so the forward
  // walk stops there at the latest.
  int start = column;
  while (start > colon + 1 && at(start - 1) != ',') --start;
  while (at(start) == ' ') ++start;
  return isUpperLetter(at(start)) ? at(start) : 0;
}

std::string takeInHostMouse(Platform& platform, const HostMouseEvent& event) {
  HostMouse& mouse = platform.hostMouse;
  if (!mouse.on) return "";
  if (event.kind == HostMouseEvent::Kind::click) {
    if (const char letter = commandLetterAt(platform.display, event.x, event.y))
      return std::string(1, letter);
  }
  mouse.events.push_back(event);
  return "";
}

bool takeHostMouseEvent(Platform& platform, HostMouseEvent& event) {
  HostMouse& mouse = platform.hostMouse;
  if (mouse.events.empty()) return false;
  event = mouse.events.front();
  mouse.events.pop_front();
  return true;
}
