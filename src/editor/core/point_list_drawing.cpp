// The walk over the point list with the drawing state: lines, points and the end circles of
// each feature in its colour and line style.
#include "editor/core/point_list_drawing.h"

#include <algorithm>
#include <array>

#include "editor/core/viewport.h"

namespace {

constexpr int RailroadColour = DarkGrey;

// Colour and line style of the feature a marker begins: railroads (8) dashed or white, black
// and white features white dotted, bright colours darkened under the MAPLIST borders. Colours
// are taken modulo 16 so that odd values from files stay palette indexes.
void applyColourRules(Editor& editor, int markerY) {
  DrawingState& drawing = editor.drawing;
  drawing.drawColour = markerY & 15;
  drawing.lineStyle = SolidPattern;
  if (drawing.drawColour == RailroadColour) {
    drawing.lineStyle = DashedPattern;
    if (editor.state.settings.whiteRailroads) drawing.drawColour = White;
  }
  if (drawing.drawColour == Black || drawing.drawColour == White) {
    drawing.lineStyle = DottedPattern;
    drawing.drawColour = White;
  }
  // Each bright colour is its dark variant plus 8.
  if (editor.state.screen.screenMode == ScreenMode::show && drawing.drawColour > DarkGrey) {
    drawing.drawColour -= LightBlue - Blue;
  }
}

// The end of a feature at point slot i, whose next slot is a marker: the end circle, then the
// next feature's colour.
void endFeature(Editor& editor, int i, ScreenPoint end) {
  if (editor.state.settings.showEndpoints) {
    drawCircle(editor.platform.display, end.x, end.y, 3, LightGreen);
  }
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

// The joined segments of the feature being walked, drawn together once it ends. Only without
// showPoints: its circles go between the segments.
constexpr int RunPoints = 256;
struct LineRun {
  std::array<float, 2 * RunPoints> xy;
  int count = 0;
};

void addToRun(LineRun& run, ScreenPoint at) {
  run.xy[2 * run.count] = at.x;
  run.xy[2 * run.count + 1] = at.y;
  ++run.count;
}

void drawRun(Editor& editor, LineRun& run) {
  const DrawingState& drawing = editor.drawing;
  drawPolyline(editor.platform.display, run.xy.data(), run.count, drawing.drawColour,
               drawing.lineStyle);
  run.count = 0;
}

}  // namespace

void drawPointList(Editor& editor) {
  const MapDocument& document = editor.document;
  DrawingState& drawing = editor.drawing;
  Display& display = editor.platform.display;
  const int last = std::min(document.pointCount, MaxPointSlots) - 1;
  const int start = std::max(drawing.drawStart, 0);
  if (drawing.penUp && start <= last && document.x[start] != 0) takeFeatureStyle(editor, start);
  const bool joinRuns = !editor.state.settings.showPoints;
  LineRun run;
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
    if (i == editor.state.selection.currentPoint && document.x[i] != 0) {
      editor.state.selection.currentColour = drawing.drawColour;
    }
    if (document.x[i] == 0) {
      // A marker reached by the walk itself: slot 0, a start on a FeatureStart, or a feature
      // without points. It only sets the colour; nothing is joined to it.
      drawRun(editor, run);
      applyColourRules(editor, document.y[i]);
      drawing.penUp = true;
      continue;
    }
    const bool lineStarts = drawing.penUp;
    if (lineStarts) {
      plotPoint(display, from.x, from.y, drawing.drawColour);
      // The start circle marks a feature's first point, not a point a partial drawing starts on.
      const bool featureBegins = i == 0 || document.x[i - 1] == 0;
      if (editor.state.settings.showEndpoints && featureBegins) {
        drawCircle(display, from.x, from.y, 2, LightBlue);
      }
      drawing.penUp = false;
    }
    if (!nextIsPoint) {
      drawRun(editor, run);
      endFeature(editor, i, from);
      ++i;
      continue;
    }
    if (joinRuns) {
      if (run.count == 0) addToRun(run, from);
      addToRun(run, to);
      if (run.count == RunPoints) {
        drawRun(editor, run);
        addToRun(run, to);
      }
      continue;
    }
    drawLine(display, from.x, from.y, to.x, to.y, drawing.drawColour, LineKind::line,
             drawing.lineStyle);
    if (!lineStarts && editor.state.settings.showPoints) drawCircle(display, to.x, to.y, 1, White);
  }
  drawRun(editor, run);
}
