/*
 * Turns host mouse input into cursor moves and range keys. The main loop first calls
 * followHostMouseWhenFree, which switches the mouse off and drops queued events while the
 * digitizer or serial mouse is open. When no key is pressed, takeHostMouse then drains the queue.
 */
#include "editor/commands/host_mouse_moves.h"

#include <cmath>
#include <cstdlib>

#include "editor/core/map_drawing.h"

namespace {

// The Cursor at page pixel (x, y): the inverse of the view's place of a longitude and latitude.
void moveCursorToPixel(Editor& editor, int x, int y) {
  const Viewport& view = editor.view;
  const float across = view.screenPerDegree * view.lonFactor;
  // Written as negated comparisons so that a NaN scale is rejected too.
  if (!(view.screenPerDegree > 0) || !(across > 0) || !std::isfinite(across)) return;
  // Longitudes grow to the west: at 100 pixels per degree, a click 50 pixels right of the centre
  // gives 0.5 degrees less.
  editor.cursor.cursorLon = view.centreLon - (static_cast<float>(x) - ScreenCentreX) / across;
  editor.cursor.cursorLat =
      view.centreLat - (static_cast<float>(y) - ScreenCentreY) / view.screenPerDegree;
  showCursorReadout(editor);
}

}  // namespace

void followHostMouseWhenFree(Editor& editor) {
  editor.platform.hostMouse.on = !editor.state.digitizerOpen && !editor.state.mouseOpen;
  if (!editor.platform.hostMouse.on) editor.platform.hostMouse.events.clear();
}

bool takeHostMouse(Editor& editor, void (*dispatch)(Editor&)) {
  HostMouseEvent event;
  bool taken = false;
  while (takeHostMouseEvent(editor.platform, event)) {
    taken = true;
    if (event.kind == HostMouseEvent::Kind::click) {
      if (editor.state.screenMode == ScreenMode::map) moveCursorToPixel(editor, event.x, event.y);
      continue;
    }
    for (int turn = 0; turn < std::abs(event.turns); ++turn) {
      editor.state.key = extendedKey(event.turns > 0 ? KeyCode::PgDn : KeyCode::PgUp);
      dispatch(editor);
    }
  }
  return taken;
}
