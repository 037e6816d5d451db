// The drawing pass of the map page: the full redraw with its reference marks, the point list,
// the cursor and point inspector marks with their status rows, the overlays, the labels and
// the map's range box; and the view commands that end in a redraw.
#include "editor/core/map_drawing.h"

#include <algorithm>
#include <cmath>

#include "editor/core/current_point.h"
#include "editor/core/cursor_marks.h"
#include "editor/core/new_map.h"
#include "editor/core/overlay_drawing.h"
#include "editor/core/point_list_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "map/map_codec.h"

namespace {

// The frame the COMPRESSED encoding can hold, from its largest X and Y.
constexpr int CompressibleWidth = CompressedMaxX + 1;
constexpr int CompressibleHeight = CompressedMaxY + 1;
// The map centre mark: a cross 54 by 40 pixels, about square on the 4:3 screen, in a circle.
constexpr float CentreMarkHalfWidth = 27;
constexpr float CentreMarkHalfHeight = 20;
constexpr float CentreMarkRadius = 10;
constexpr float OriginMarkRadius = 12;
// The lock frame: the page's outline and a second one 3 pixels in (2 rows, as pixels are taller
// than wide), so that it reads as a double border.
constexpr float LockFrameInsetX = 3;
constexpr float LockFrameInsetY = 2;
// A point is brought to the centre with autoCentre when it comes within 40 pixels of the left
// or top edge, or past x 600 or y 300 (where the status rows begin).
constexpr float AutoCentreLow = 40;
constexpr float AutoCentreRight = 600;
constexpr float AutoCentreBottom = 300;

}  // namespace

void redrawMap(Editor& editor) {
  EditorState& state = editor.state;
  if (state.screen.displayFrozen) return;
  Display& display = editor.platform.display;
  if (display.textScreenShown) useGraphicsScreen(display);
  setPages(display, 1, 1);
  state.screen.mapPageShown = true;
  clearScreen(display);
  // The sprite and the ring went with the old picture; neither is erased again.
  editor.cursor.shownX = 0;
  editor.drawing.ringShown = false;
  state.screen.screenMode = ScreenMode::map;
  setTextColour(display, White, Black);

  updateViewScales(editor);

  moveTextCursor(display, 1, 2);
  printText(display, "Redrawing Map", true);

  const MapHeader& header = editor.document.header;
  if (viewHasScale(editor)) {
    const ScreenPoint origin = mapToScreen(editor, 0, 0);
    const ScreenPoint extent = mapToScreen(editor, CompressibleWidth, CompressibleHeight);
    drawLine(display, origin.x, origin.y, extent.x, extent.y, Yellow, LineKind::box);
  }
  const ScreenPoint centre = lonLatToScreen(editor, header.mapCentreLon, header.mapCentreLat);
  drawLine(display, centre.x - CentreMarkHalfWidth, centre.y, centre.x + CentreMarkHalfWidth,
           centre.y, White);
  drawLine(display, centre.x, centre.y - CentreMarkHalfHeight, centre.x,
           centre.y + CentreMarkHalfHeight, White);
  drawCircle(display, centre.x, centre.y, CentreMarkRadius, White);
  if (viewHasScale(editor)) {
    const ScreenPoint origin = mapToScreen(editor, 0, 0);
    drawCircle(display, origin.x, origin.y, OriginMarkRadius, Yellow);
  }

  editor.drawing.drawStart = 0;
  // The current point kept on a point of the list, with its row and ring on the map page.
  keepCurrentPointOnPoint(editor);
  writeFeatureRow(editor);
  showPointInspector(editor);
  editor.drawing.penUp = false;
  drawMapFrom(editor);
}

void drawMapFrom(Editor& editor) {
  if (viewHasScale(editor)) {
    drawPointList(editor);
  } else {
    editor.drawing.penUp = true;
  }
  showCursorReadout(editor);
  showStatusFlags(editor);
  drawTrack(editor);
  if (!isExtendedKey(editor.state.turn.lastCommand, KeyCode::AltA)) drawPurpleBox(editor);
  // Under the MAPLIST borders row 43 is left to the border display.
  if (editor.state.screen.screenMode == ScreenMode::show) {
    drawMapBorders(editor);
  } else {
    showMapStatus(editor);
  }
  drawLabels(editor);
}

void drawLabels(Editor& editor) {
  const MapDocument& document = editor.document;
  const EditorState& state = editor.state;
  Display& display = editor.platform.display;
  if (state.settings.labelsOn) {
    const bool showAll = state.turn.lastCommand == "S";
    for (int label = 1; label <= std::min(document.labelCount, MaxLabels); ++label) {
      if (!(document.labelShowRange[label] >= editor.view.range) && !showAll) continue;
      const ScreenPoint at =
          lonLatToScreen(editor, document.labelLon[label], document.labelLat[label]);
      drawCircle(display, at.x, at.y, 1, Yellow);
      const std::string& text = document.labelText[label];
      // Right-justified on the point; a label too near the edges is only a dot.
      if (moveTextCursorLeftOf(editor, at, text.size())) printText(display, text, false);
    }
  }
  drawRangeBox(editor);
  if (state.editLocked) drawLockFrame(editor, White);
}

void drawRangeBox(Editor& editor) {
  const MapHeader& header = editor.document.header;
  const ScreenPoint centre = lonLatToScreen(editor, header.mapCentreLon, header.mapCentreLat);
  const float height = header.mapRange * editor.view.screenPerDegree / 60;
  const float width = 1.8f * height;
  drawLine(editor.platform.display, centre.x - width, centre.y - height, centre.x + width,
           centre.y + height, White, LineKind::box);
}

void drawLockFrame(Editor& editor, int colour) {
  Display& display = editor.platform.display;
  constexpr float Right = ScreenWidth - 1, Bottom = ScreenHeight - 1;
  drawLine(display, 0, 0, Right, Bottom, colour, LineKind::box);
  drawLine(display, LockFrameInsetX, LockFrameInsetY, Right - LockFrameInsetX,
           Bottom - LockFrameInsetY, colour, LineKind::box);
  showStatusLine(editor, QuestionRow,
                 "*** EDIT IS LOCKED ON ***|    COMMANDS ARE:  ADD,  DELETE,  LOCKoff,  MOVE", Yellow);
}

void centreOnCursor(Editor& editor) {
  editor.view.centreLon = editor.cursor.cursorLon;
  editor.view.centreLat = editor.cursor.cursorLat;
  redrawMap(editor);
}

void cursorToCentre(Editor& editor) {
  editor.cursor.cursorLon = editor.view.centreLon;
  editor.cursor.cursorLat = editor.view.centreLat;
  redrawMap(editor);
}

void showCursorReadout(Editor& editor) {
  EditorState& state = editor.state;
  const bool ringWasRed = state.settings.moveOnlyClick;
  state.settings.moveOnlyClick = false;
  if (ringWasRed) showPointInspector(editor);
  const ScreenPoint at = lonLatToScreen(editor, editor.cursor.cursorLon, editor.cursor.cursorLat);
  moveCursorSprite(editor, at);
  writeCursorRows(editor, at);
  state.turn.key.clear();
}

void showPointInspector(Editor& editor) {
  EditorState& state = editor.state;
  if (state.screen.screenMode != ScreenMode::map) return;
  const int ringColour = state.settings.moveOnlyClick ? LightRed : White;
  eraseRing(editor);
  const float x = static_cast<float>(slotX(editor, state.selection.currentPoint));
  const float y = static_cast<float>(slotY(editor, state.selection.currentPoint));
  ScreenPoint ring = mapToScreen(editor, x, y);
  // With autoCentre a point off the middle of the screen is brought to the centre by a full
  // redraw first; without a usable scale the point has no screen place to centre on.
  const bool onScreenScale = std::isfinite(ring.x) && std::isfinite(ring.y);
  if (state.settings.autoCentre && onScreenScale &&
      (ring.x > AutoCentreRight || ring.x < AutoCentreLow || ring.y > AutoCentreBottom ||
       ring.y < AutoCentreLow)) {
    cursorToCurrentPoint(editor);
    showCursorReadout(editor);
    centreOnCursor(editor);
    ring = mapToScreen(editor, x, y);
  }
  drawRing(editor, ring, ringColour);
  writePointRow(editor);
}
