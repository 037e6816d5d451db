#include "editor/core/cursor_marks.h"

#include <cmath>

namespace {

constexpr int RingRadius = 10;
constexpr int MapPage = 1;

// The sprite is 8 x 6 pixels drawn from 4 left and 3 above its place: it must lie wholly on the
// page.
bool spriteFits(float x, float y) { return x > 4 && x < 635 && y > 3 && y < 343; }

void putSprite(Editor& editor, float x, float y) {
  putBlock(editor.platform.display, static_cast<int>(std::lround(x)) - 4,
           static_cast<int>(std::lround(y)) - 3, editor.cursorSprite);
}

}  // namespace

void moveCursorSprite(Editor& editor, ScreenPoint at) {
  Cursor& cursor = editor.cursor;
  if (editor.platform.display.activePage != MapPage) return;
  if (spriteFits(cursor.shownX, cursor.shownY)) putSprite(editor, cursor.shownX, cursor.shownY);
  cursor.shownX = at.x;
  cursor.shownY = at.y;
  if (spriteFits(at.x, at.y)) putSprite(editor, at.x, at.y);
}

void eraseRing(Editor& editor) {
  const DrawingState& drawing = editor.drawing;
  if (drawing.ringShown) {
    drawCircle(editor.platform.display, drawing.ringX, drawing.ringY, RingRadius, Black);
  }
}

void drawRing(Editor& editor, ScreenPoint at, int colour) {
  DrawingState& drawing = editor.drawing;
  // A map without a usable scale puts its points nowhere; then there is no ring to show.
  drawing.ringShown = std::isfinite(at.x) && std::isfinite(at.y);
  if (drawing.ringShown) {
    drawCircle(editor.platform.display, at.x, at.y, RingRadius, colour);
    drawing.ringX = at.x;
    drawing.ringY = at.y;
  }
}
