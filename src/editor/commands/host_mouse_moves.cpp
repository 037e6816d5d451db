#include "editor/commands/host_mouse_moves.h"

#include <cstdlib>

#include "editor/commands/menus.h"
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"

namespace {

// The Cursor at page pixel (x, y): the inverse of the view's place of a longitude and latitude.
void moveCursorToPixel(Editor& editor, int x, int y) {
  LatLon place;
  if (!screenToLonLat(editor, static_cast<float>(x), static_cast<float>(y), place)) return;
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
  showCursorReadout(editor);
}

bool showsTheMap(const Editor& editor) {
  return editor.state.screen.screenMode == ScreenMode::map ||
         editor.state.screen.screenMode == ScreenMode::show;
}

// The wheel's zoom: the range as the key of each turn changes it, about the place under the
// pointer, which stays under it; the Cursor moves to that place. False when the picture gives
// the pointer no place.
bool zoomAboutPointer(Editor& editor, const HostMouseEvent& wheel) {
  const ScreenPoint pointer{static_cast<float>(wheel.x), static_cast<float>(wheel.y)};
  LatLon place;
  if (!showsTheMap(editor) || !screenToLonLat(editor, pointer.x, pointer.y, place)) return false;
  editor.state.turn.lastCommand = extendedKey(wheel.turns > 0 ? KeyCode::PgDn : KeyCode::PgUp);
  const float factor = wheel.turns > 0 ? 0.5f : 2;
  for (int turn = 0; turn < std::abs(wheel.turns); ++turn) editor.view.range *= factor;
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
  centreViewToShow(editor, place, pointer);
  redrawMap(editor);
  return true;
}

// A drag moves the map with the pointer: the place under its start comes under its end, then
// the map is drawn again. The Cursor keeps its place on the map. A frozen picture stays.
void dragMap(Editor& editor, const HostMouseEvent& drag) {
  LatLon place;
  if (!showsTheMap(editor) || editor.state.screen.displayFrozen ||
      !screenToLonLat(editor, static_cast<float>(drag.x), static_cast<float>(drag.y), place))
    return;
  centreViewToShow(editor, place, {static_cast<float>(drag.toX), static_cast<float>(drag.toY)});
  redrawMap(editor);
}

}  // namespace

void followHostMouseWhenFree(Editor& editor) {
  editor.platform.hostMouse.on =
      !editor.state.devices.digitizerOpen && !editor.state.devices.mouseOpen;
  editor.platform.hostMouse.clickLetter = commandLetterAt;
  if (!editor.platform.hostMouse.on) editor.platform.hostMouse.events.clear();
}

bool takeHostMouse(Editor& editor, void (*dispatch)(Editor&)) {
  HostMouseEvent event;
  bool taken = false;
  while (takeHostMouseEvent(editor.platform, event)) {
    taken = true;
    if (event.kind == HostMouseEvent::Kind::click) {
      if (editor.state.screen.screenMode == ScreenMode::map) {
        moveCursorToPixel(editor, event.x, event.y);
      }
      continue;
    }
    if (event.kind == HostMouseEvent::Kind::drag) {
      dragMap(editor, event);
      continue;
    }
    if (zoomAboutPointer(editor, event)) continue;
    for (int turn = 0; turn < std::abs(event.turns); ++turn) {
      editor.state.turn.key = extendedKey(event.turns > 0 ? KeyCode::PgDn : KeyCode::PgUp);
      dispatch(editor);
    }
  }
  return taken;
}
