#include "editor/core/current_point.h"

#include <algorithm>

#include "editor/core/prompts.h"
#include "editor/core/viewport.h"

namespace {

constexpr int MaxSearchTolerance = 30;  // map pixels; 21 passes from 0 up to this

// Steps 1 and 2 of stepping the current point: back into 2 .. pointCount - 1 with a beep.
void keepPointInList(Editor& editor) {
  EditorState& state = editor.state;
  if (state.selection.currentPoint < 2) {
    state.selection.currentPoint = 2;
    state.selection.currentFeature = 1;
    beep(editor, AttentionBeep);
    state.selection.currentColour = 0;
  }
  if (state.selection.currentPoint > editor.document.pointCount - 1) {
    state.selection.currentPoint -= 1;
    beep(editor, AttentionBeep);
    state.selection.currentColour = 0;
  }
}

// Moves the current point over marker slots by `direction`, counting features from
// `feature`; false when the list ends before a point is reached (the current point is then left
// where it was).
bool stepOverMarkers(Editor& editor, int direction, int feature) {
  EditorState& state = editor.state;
  int point = state.selection.currentPoint;
  while (slotX(editor, point) == 0) {
    point += direction;
    feature += direction;
    if (point < 2 || point > editor.document.pointCount - 1) return false;
  }
  if (point != state.selection.currentPoint) state.selection.currentColour = 0;
  state.selection.currentPoint = point;
  state.selection.currentFeature = feature;
  return true;
}

}  // namespace

void keepCurrentPointOnPoint(Editor& editor) {
  EditorState& state = editor.state;
  keepPointInList(editor);
  // Steps over markers in the direction of travel ("-" and P go back, so P over a feature
  // without points reaches the last point of the feature before it). Several markers in a row
  // are all stepped over; where the list ends first, the other direction is tried, so the
  // current point never stays on a marker while the map has points.
  const int direction = state.turn.key == "-" || state.turn.key == "P" ? -1 : 1;
  if (!stepOverMarkers(editor, direction, state.selection.currentFeature)) {
    // Back the other way: the marker the point stands on has not been passed, so it does not
    // count. This is a step past an end of the list, hence the beep.
    if (stepOverMarkers(editor, -direction, state.selection.currentFeature + direction))
      beep(editor, AttentionBeep);
  }
  if (state.selection.currentFeature < 0) state.selection.currentFeature = 0;
}

void cursorToCurrentPoint(Editor& editor) {
  const int point = editor.state.selection.currentPoint;
  const LatLon place =
      mapPixelToDegrees(editor, static_cast<float>(slotX(editor, point)),
                        static_cast<float>(slotY(editor, point)));
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
}

bool moveToNextFeature(Editor& editor) {
  EditorState& state = editor.state;
  const int pointCount = editor.document.pointCount;
  if (state.selection.currentPoint >= pointCount - 1) {
    state.selection.currentPoint = pointCount - 1;
    beep(editor, AttentionBeep);
    return false;
  }
  while (state.selection.currentPoint < pointCount &&
         slotX(editor, state.selection.currentPoint) != 0) {
    state.selection.currentPoint += 1;
  }
  if (state.selection.currentPoint < pointCount - 1) {
    state.selection.currentPoint += 1;
    state.selection.currentFeature += 1;
  }
  state.selection.currentColour = 0;
  return true;
}

void moveToPreviousFeature(Editor& editor) {
  EditorState& state = editor.state;
  while (state.selection.currentPoint > 1 && slotX(editor, state.selection.currentPoint) != 0) {
    state.selection.currentPoint -= 1;
  }
  if (state.selection.currentPoint > 3) {
    state.selection.currentPoint -= 1;
    state.selection.currentFeature -= 1;
  }
  state.selection.currentColour = 0;
}

int featureStart(Editor& editor) {
  int slot = editor.state.selection.currentPoint;
  while (slot > 1 && slotX(editor, slot - 1) != 0) slot -= 1;
  return slot;
}

PointSearch findPointNear(Editor& editor, MapPixel target, int startFeature, int startPoint) {
  const MapDocument& document = editor.document;
  const int lastSlot = std::min(document.pointCount, MaxPointSlots);
  PointSearch search;
  int tolerance = 0;
  while (tolerance <= MaxSearchTolerance) {
    if (tolerance > 10) tolerance += 1;
    search.passes += 1;
    int feature = startFeature;
    for (int i = std::max(startPoint, 0); i <= lastSlot; ++i) {
      const int x = document.x[i];
      const int y = document.y[i];
      if (x == 0) feature += 1;
      const bool lastExamined = feature >= document.featureNameCount;
      // Markers are not points, whatever their stored Y.
      if (x != 0 && target.x - tolerance < x && x < target.x + tolerance &&
          target.y - tolerance < y && y < target.y + tolerance) {
        editor.state.selection.currentPoint = i;
        editor.state.selection.currentFeature = feature;
        search.found = true;
        return search;
      }
      if (lastExamined) break;
    }
    tolerance += 1;
  }
  return search;
}
