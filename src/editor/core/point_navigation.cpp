/*
 * Moves the current point or searches for one, then brings the display into line with it. The
 * searching and choosing are done by the calls from current_point, which leave the result in the
 * editor's shared state. Stepping commands end in stepCurrentPoint, while a successful search also
 * moves the cursor and has the map drawn again from the start of the found feature.
 */
#include "editor/core/point_navigation.h"

#include "editor/core/current_point.h"
#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"

namespace {

constexpr const char* EnterKey = "\r";
constexpr const char* CtrlEnterKey = "\n";
constexpr const char* SearchMessage = "SEARCHING THROUGH ALL POINTS IN FILE...";

// The search line's dots, one per tolerance pass, then the cursor on the point found.
bool searchAndShow(Editor& editor, MapPixel target, int startFeature, int startPoint) {
  // The search is complete before the first dot is printed, so the dots report the passes used and
  // not live progress.
  const PointSearch search = findPointNear(editor, target, startFeature, startPoint);
  for (int pass = 0; pass < search.passes; ++pass) {
    printText(editor.platform.display, ".", false);
  }
  if (search.found) goToCurrentPoint(editor);
  return search.found;
}

}  // namespace

void stepCurrentPoint(Editor& editor) {
  keepCurrentPointOnPoint(editor);
  // The feature row is written only in map mode; the inspector is refreshed in every mode.
  if (editor.state.screen.screenMode == ScreenMode::map) writeFeatureRow(editor);
  showPointInspector(editor);
}

void goToCurrentPoint(Editor& editor) {
  cursorToCurrentPoint(editor);
  showCursorReadout(editor);
}

void nextFeature(Editor& editor) {
  // When there is no move to make, nothing is redrawn; previousFeature refreshes in either case.
  if (moveToNextFeature(editor)) stepCurrentPoint(editor);
}

void previousFeature(Editor& editor) {
  moveToPreviousFeature(editor);
  stepCurrentPoint(editor);
}

void searchNearestPoint(Editor& editor) {
  EditorState& state = editor.state;
  // The cursor's degrees go through screen coordinates to map pixels, the unit findPointNear
  // compares in.
  const ScreenPoint at = lonLatToScreen(editor, editor.cursor.cursorLon, editor.cursor.cursorLat);
  const MapPixel target = screenToMapRoundHalfUp(editor, at.x, at.y);

  showStatusLine(editor, QuestionRow, SearchMessage, LightGreen);
  bool found = searchAndShow(editor, target, state.selection.searchStartFeature,
                             state.selection.searchStartPoint);
  if (!found && state.turn.lastCommand == CtrlEnterKey) {
    // Once round from the first point, as Enter would search. The message is shown afresh so
    // that the dots of the second search stay on row 43.
    state.turn.lastCommand = EnterKey;
    showStatusLine(editor, QuestionRow, SearchMessage, LightGreen);
    found = searchAndShow(editor, target, 1, 2);
  }
  if (!found) {
    printText(editor.platform.display, "None found!", false);
    return;
  }
  stepCurrentPoint(editor);
  state.selection.currentColour = 0;
  DrawingState& drawing = editor.drawing;
  drawing.drawStart = featureStart(editor);
  drawing.drawColour = White;
  drawing.lineStyle = DottedPattern;
  drawMapFrom(editor);
}
