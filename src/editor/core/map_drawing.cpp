// The map page: the full redraw with its reference marks, the walk over the point list with
// the drawing state, the labels and the map's range box.
#include <algorithm>
#include <cmath>

#include "editor/core/new_map.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"

namespace {

constexpr float LonAspect = 1.371429f;     // 48/35: pixel aspect of 640 x 350 shown at 4:3
constexpr float ViewScale = 10000;         // screen pixels per degree times the range
constexpr float SmallestViewPixels = 320;  // range never below 320 / pixelsPerDegree
constexpr int CompressibleWidth = 2048;
constexpr int CompressibleHeight = 1024;

constexpr int White = 15;
constexpr int Yellow = 14;
constexpr int LightGreen = 10;
constexpr int LightBlue = 9;
constexpr int RailroadColour = 8;

// Only a positive, finite scale gives map pixels a place on the screen.
bool hasScale(const Editor& editor) {
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  return pixelsPerDegree > 0 && std::isfinite(pixelsPerDegree);
}

// Keeps the range between 320 / pixelsPerDegree (reached by doubling) and 8192. A range that is
// not a positive number starts from the widest view, and the doubling stops at 8192, so bad
// headers can never keep the loop running.
void clampRange(Editor& editor) {
  float& range = editor.view.range;
  if (!(range > 0) || !std::isfinite(range)) range = MaxViewRange;
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  while (SmallestViewPixels / pixelsPerDegree > range && range < MaxViewRange) range *= 2;
  if (range > MaxViewRange) range = MaxViewRange;
}

void computeScales(Editor& editor) {
  Viewport& view = editor.view;
  const MapHeader& header = editor.document.header;
  view.verticalScale = ViewScale / (header.pixelsPerDegree * view.range);
  view.screenPerDegree = ViewScale / view.range;
  view.lonFactor = LonAspect * std::cos(view.centreLat / DegreesPerRadian);
  view.horizontalScale = view.verticalScale * view.lonFactor;
  view.centreX = (header.originLon - view.centreLon) * header.pixelsPerDegree;
  view.centreY = (header.originLat - view.centreLat) * header.pixelsPerDegree;
}

// Colour and line style of the feature a marker begins: railroads (8) dashed or white, black
// and white features white dotted, bright colours darkened under the MAPLIST borders. Colours
// are taken modulo 16 so that odd values from files stay palette indexes.
void applyColourRules(Editor& editor, int markerY) {
  DrawingState& drawing = editor.drawing;
  drawing.drawColour = markerY & 15;
  drawing.lineStyle = SolidPattern;
  if (drawing.drawColour == RailroadColour) {
    drawing.lineStyle = DashedPattern;
    if (editor.state.whiteRailroads) drawing.drawColour = White;
  }
  if (drawing.drawColour == 0 || drawing.drawColour == White) {
    drawing.lineStyle = DottedPattern;
    drawing.drawColour = White;
  }
  if (editor.state.screenMode == "SHOW" && drawing.drawColour > 8) drawing.drawColour -= 8;
}

// The end of a feature at point slot i, whose next slot is a marker: the end circle, then the
// next feature's colour.
void endFeature(Editor& editor, int i, ScreenPoint end) {
  if (editor.state.showEndpoints) drawCircle(editor.platform.display, end.x, end.y, 3, LightGreen);
  editor.drawing.penUp = true;
  applyColourRules(editor, editor.document.y[i + 1]);
}

// A partial drawing that begins on a point (after an edit) redraws that point's feature in its
// own colour: it gets the colour and line style a full drawing gives the feature, instead of
// the dotted style the EndMarker leaves behind. A caller's colour of 0 (none found yet) means
// the feature's own colour too; any other colour (the search's white highlight) is drawn with
// the style the caller set.
void takeFeatureStyle(Editor& editor, int slot) {
  const MapDocument& document = editor.document;
  DrawingState& drawing = editor.drawing;
  int marker = slot - 1;
  while (marker > 0 && document.x[marker] != 0) --marker;
  const int given = drawing.drawColour;
  const std::uint16_t givenStyle = drawing.lineStyle;
  applyColourRules(editor, document.y[marker]);
  // White is the highlight colour: under the MAPLIST borders, where white features are drawn
  // grey, a white drawing stays a highlight.
  const bool ownColour = given == 0 || given == drawing.drawColour ||
                         (given == (document.y[marker] & 15) && given != White);
  if (!ownColour) {
    drawing.drawColour = given;
    drawing.lineStyle = givenStyle;
  }
}

void walkPointList(Editor& editor) {
  const MapDocument& document = editor.document;
  DrawingState& drawing = editor.drawing;
  Display& display = editor.platform.display;
  const int last = std::min(document.pointCount, MaxPointSlots) - 1;
  const int start = std::max(drawing.drawStart, 0);
  if (drawing.penUp && start <= last && document.x[start] != 0) takeFeatureStyle(editor, start);
  // The look-ahead position of one slot is the start of the next one: each slot is converted
  // once (a marker skipped at a feature's end breaks the chain).
  ScreenPoint ahead;
  int aheadSlot = -1;
  for (int i = start; i <= last; ++i) {
    const ScreenPoint from =
        aheadSlot == i ? ahead : mapToScreen(editor, document.x[i], document.y[i]);
    const ScreenPoint to = mapToScreen(editor, document.x[i + 1], document.y[i + 1]);
    ahead = to;
    aheadSlot = i + 1;
    const bool nextIsPoint = document.x[i + 1] != 0;
    // Taken before a feature's end changes the colour, so a last point gets its own colour.
    if (i == editor.state.currentPoint && document.x[i] != 0) {
      editor.state.currentColour = drawing.drawColour;
    }
    if (document.x[i] == 0) {
      // A marker reached by the walk itself: slot 0, a start on a FeatureStart, or a feature
      // without points. It only sets the colour; nothing is joined to it.
      applyColourRules(editor, document.y[i]);
      drawing.penUp = true;
      continue;
    }
    const bool lineStarts = drawing.penUp;
    if (lineStarts) {
      plotPoint(display, from.x, from.y, drawing.drawColour);
      // The start circle marks a feature's first point, not a point a partial drawing starts on.
      const bool featureBegins = i == 0 || document.x[i - 1] == 0;
      if (editor.state.showEndpoints && featureBegins) {
        drawCircle(display, from.x, from.y, 2, LightBlue);
      }
      drawing.penUp = false;
    }
    if (!nextIsPoint) {
      endFeature(editor, i, from);
      ++i;
      continue;
    }
    drawLine(display, from.x, from.y, to.x, to.y, drawing.drawColour, LineKind::line,
             drawing.lineStyle);
    if (!lineStarts && editor.state.showPoints) drawCircle(display, to.x, to.y, 1, White);
  }
}

}  // namespace

void redrawMap(Editor& editor) {
  EditorState& state = editor.state;
  if (state.displayFrozen) return;
  Display& display = editor.platform.display;
  if (display.textScreenShown) useGraphicsScreen(display);
  setPages(display, 1, 1);
  state.mapPageShown = true;
  clearScreen(display);
  // The sprite and the ring went with the old picture; neither is erased again.
  editor.cursor.shownX = 0;
  editor.drawing.ringShown = false;
  state.screenMode = "MAP";
  setTextColour(display, 15, 0);

  clampRange(editor);
  computeScales(editor);

  moveTextCursor(display, 1, 2);
  printText(display, "Redrawing Map", true);

  const MapHeader& header = editor.document.header;
  if (hasScale(editor)) {
    const ScreenPoint origin = mapToScreen(editor, 0, 0);
    const ScreenPoint extent = mapToScreen(editor, CompressibleWidth, CompressibleHeight);
    drawLine(display, origin.x, origin.y, extent.x, extent.y, Yellow, LineKind::box);
  }
  const ScreenPoint centre = lonLatToScreen(editor, header.mapCentreLon, header.mapCentreLat);
  drawLine(display, centre.x - 27, centre.y, centre.x + 27, centre.y, White);
  drawLine(display, centre.x, centre.y - 20, centre.x, centre.y + 20, White);
  drawCircle(display, centre.x, centre.y, 10, White);
  if (hasScale(editor)) {
    const ScreenPoint origin = mapToScreen(editor, 0, 0);
    drawCircle(display, origin.x, origin.y, 12, Yellow);
  }

  editor.drawing.drawStart = 0;
  stepCurrentPoint(editor);
  editor.drawing.penUp = false;
  drawMapFrom(editor);
}

void drawMapFrom(Editor& editor) {
  if (hasScale(editor)) {
    walkPointList(editor);
  } else {
    editor.drawing.penUp = true;
  }
  showCursorReadout(editor);
  showStatusFlags(editor);
  if (!isExtendedKey(editor.state.lastCommand, KeyCode::AltA)) drawPurpleBox(editor);
  // Under the MAPLIST borders row 43 is left to the border display.
  if (editor.state.screenMode != "SHOW") showMapStatus(editor);
  drawLabels(editor);
}

void drawLabels(Editor& editor) {
  const MapDocument& document = editor.document;
  const EditorState& state = editor.state;
  Display& display = editor.platform.display;
  if (state.labelsOn) {
    const bool showAll = state.lastCommand == "S";
    for (int label = 1; label <= std::min(document.labelCount, MaxLabels); ++label) {
      if (!(document.labelShowRange[label] >= editor.view.range) && !showAll) continue;
      const ScreenPoint at =
          lonLatToScreen(editor, document.labelLon[label], document.labelLat[label]);
      drawCircle(display, at.x, at.y, 1, Yellow);
      const std::string& text = document.labelText[label];
      const float length = static_cast<float>(text.size());
      // Right-justified on the point; a label too near the edges is only a dot.
      if (at.y > 8 && at.y < 344 && 8 * length + 8 < at.x && at.x < 632) {
        moveTextCursor(display, static_cast<int>(roundHalfEven(at.y / 8)),
                       static_cast<int>(roundHalfEven(at.x / 8 - length)));
        printText(display, text, false);
      }
    }
  }
  drawRangeBox(editor);
  if (state.editLocked) drawLockFrame(editor, 15);
}

void drawRangeBox(Editor& editor) {
  const MapHeader& header = editor.document.header;
  const ScreenPoint centre = lonLatToScreen(editor, header.mapCentreLon, header.mapCentreLat);
  const float height = header.mapRange * editor.view.screenPerDegree / 60;
  const float width = 1.8f * height;
  drawLine(editor.platform.display, centre.x - width, centre.y - height, centre.x + width,
           centre.y + height, White, LineKind::box);
}
