#include "editor/core/current_point.h"
#include "editor/core/map_drawing.h"
#include "editor/core/point_navigation.h"
#include "editor/editing/point_editing.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "editor/devices/digitizer.h"
#include "map/number_text.h"

namespace {

constexpr int ColourChoices = 15;
constexpr int ReferenceMarkerColour = Yellow;
constexpr int ReferenceMarkerPoints = 6;

// A MapPoint slot: inside the used list before the EndMarker, and not a marker.
bool isMapPointSlot(const MapDocument& document, int slot) {
  return slot >= 1 && slot < document.pointCount && !isMarker(document, slot);
}

// The cursor's screen position as last placed by the cursor readout.
ScreenPoint cursorScreenPosition(const Editor& editor) {
  return {editor.cursor.shownX, editor.cursor.shownY};
}

// The map pixel under the cursor; false (said with a beep) when it cannot be stored.
bool cursorToStoredPixel(Editor& editor, MapPixel& pixel) {
  const ScreenPoint at = cursorScreenPosition(editor);
  return screenToStoredPixel(editor, at.x, at.y, pixel);
}

// Puts currentPoint on a MapPoint in 2 .. pointCount - 1 (the preferred slot when it is one,
// else the nearest one before it, else the nearest after it) and currentFeature on its Feature.
// Returns false when the map holds no such point.
bool settleOnMapPoint(Editor& editor, int preferred) {
  const MapDocument& document = editor.document;
  EditorState& state = editor.state;
  const int last = document.pointCount - 1;
  int found = 0;
  for (int slot = std::min(preferred, last); found == 0 && slot >= 2; --slot) {
    if (!isMarker(document, slot)) found = slot;
  }
  for (int slot = std::max(preferred, 2); found == 0 && slot <= last; ++slot) {
    if (!isMarker(document, slot)) found = slot;
  }
  if (found == 0) {
    state.selection.currentPoint = std::max(0, last);
    state.selection.currentFeature = featureOf(document, state.selection.currentPoint);
    return false;
  }
  state.selection.currentPoint = found;
  state.selection.currentFeature = featureOf(document, found);
  return true;
}

// Stores a pixel into currentPoint, counts the change and shows the point (the common end of a
// move and of a new point).
void storeCurrentPoint(Editor& editor, MapPixel pixel) {
  MapDocument& document = editor.document;
  document.x[editor.state.selection.currentPoint] = pixel.x;
  document.y[editor.state.selection.currentPoint] = pixel.y;
  editor.state.modifiedCount += 1;
  stepCurrentPoint(editor);
}

// Inserts a new MapPoint after currentPoint and draws from the previous point on. The new slot
// stays inside the Feature of the current point, so adding after its last point extends it.
void addPointAtPixel(Editor& editor, MapPixel pixel) {
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  if (document.pointCount < 1 || document.pointCount >= MaxPointSlots) {
    beep(editor, AttentionBeep);
    return;
  }
  // A current point past the list (or before it) would put the new slot behind the EndMarker.
  int after = state.selection.currentPoint;
  if (after > document.pointCount - 1) after = document.pointCount - 1;
  if (after < 0) after = 0;
  if (!insertSlotAfter(document, after, pixel.x, pixel.y)) {
    beep(editor, AttentionBeep);
    return;
  }
  state.selection.currentPoint = after + 1;
  storeCurrentPoint(editor, pixel);
  if (state.selection.currentColour == 0 && state.settings.redrawOn) {
    redrawMap(editor);
  } else {
    editor.drawing.drawColour = state.selection.currentColour;
    editor.drawing.drawStart = state.selection.currentPoint - 1;
    drawMapFrom(editor);
  }
}

// Room for a new Feature with `points` points: two marker slots are reused or added (one more
// when the list has no slot yet, as after a file of header lines only), and one name.
bool hasRoomForFeature(const MapDocument& document, int points) {
  const int endMarker = document.pointCount < 1 ? 1 : 0;
  return document.pointCount >= 0 && document.pointCount + points + endMarker <= MaxPointSlots &&
         document.featureNameCount + 1 <= MaxFeatureNames;
}

// Begins a Feature whose first point is `pixel` and shows it as the current point.
bool beginFeatureAt(Editor& editor, std::string_view name, MapPixel pixel) {
  if (!beginFeature(editor, name, pixel)) return false;
  storeCurrentPoint(editor, pixel);
  return true;
}

// The first point of a Feature from the digitizer (EDIT Begin, hotkeys): the cursor is placed at
// the pen before the Feature is begun, so a refused point leaves the list as it was.
void beginFeatureFromDigitizer(Editor& editor, std::string_view name) {
  if (!awaitDigitizerPoint(editor)) return;
  showCursorReadout(editor);
  MapPixel pixel;
  if (!cursorToStoredPixel(editor, pixel)) return;
  beginFeatureAt(editor, name, pixel);
}

// The slot of the FeatureStart of the current Feature, or 0 when the current point is no MapPoint
// or belongs to no named Feature (points before the first FeatureStart).
int currentFeatureStartSlot(Editor& editor) {
  if (!isMapPointSlot(editor.document, editor.state.selection.currentPoint)) return 0;
  const int start = featureStart(editor) - 1;
  if (start < 1 || !isMarker(editor.document, start)) return 0;
  return start;
}

}  // namespace

bool screenToStoredPixel(Editor& editor, float x, float y, MapPixel& pixel) {
  const MapPosition position = screenToMapRoundHalfEven(editor, x, y);
  const float mapX = position.x;
  const float mapY = position.y;
  // Negated tests also refuse the NaN of a view that was never drawn.
  if (!(mapX >= INT16_MIN && mapX <= INT16_MAX && mapY >= INT16_MIN && mapY <= INT16_MAX)) {
    beep(editor, AttentionBeep);
    printMessageLine(editor, "OUT OF MAP RANGE!!!");
    return false;
  }
  if (mapX == 0) {
    beep(editor, AttentionBeep);
    printMessageLine(editor, "X=0!!!");
    return false;
  }
  pixel.x = static_cast<std::int16_t>(mapX);
  pixel.y = static_cast<std::int16_t>(mapY);
  return true;
}

void addPointAfterCurrent(Editor& editor) {
  MapPixel pixel;
  if (!cursorToStoredPixel(editor, pixel)) return;
  addPointAtPixel(editor, pixel);
}

void movePointToCursor(Editor& editor) {
  // Only a MapPoint may move: a marker given a point's X would shift every later Feature's name.
  if (!isMapPointSlot(editor.document, editor.state.selection.currentPoint)) {
    beep(editor, AttentionBeep);
    return;
  }
  MapPixel pixel;
  if (!cursorToStoredPixel(editor, pixel)) return;
  storeCurrentPoint(editor, pixel);
}

void removeSlot(Editor& editor, int slot) {
  if (slot < 1 || slot > editor.document.pointCount) return;
  deleteSlot(editor.document, slot);
  editor.state.modifiedCount += 1;
}

void removeFeatureName(Editor& editor, int nameIndex) {
  MapDocument& document = editor.document;
  if (nameIndex < 1 || nameIndex > document.featureNameCount) return;
  for (int k = nameIndex; k < document.featureNameCount; ++k) {
    document.featureNames[k] = document.featureNames[k + 1];
  }
  document.featureNames[document.featureNameCount].clear();
  document.featureNameCount -= 1;
}

void deleteCurrentPoint(Editor& editor) {
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  if (!isMapPointSlot(document, state.selection.currentPoint)) {
    beep(editor, AttentionBeep);
    return;
  }
  removeSlot(editor, state.selection.currentPoint);
  // The removed point was the last of its Feature: step back onto the one before.
  if (isMarker(document, state.selection.currentPoint)) state.selection.currentPoint -= 1;
  // One point left between two markers: the Feature goes whole, with its name.
  const int point = state.selection.currentPoint;
  if (point >= 2 && !isMarker(document, point) && isMarker(document, point + 1) &&
      isMarker(document, point - 1)) {
    removeFeatureName(editor, featureOf(document, point));
    state.selection.currentFeature = featureOf(document, point) - 1;
    removeSlot(editor, point);
    removeSlot(editor, point - 1);
    state.selection.currentPoint = point - 2;
  }
  // The map is not redrawn; the removed segments stay until the next redraw. The inspector rows
  // are refreshed also when no point is left, so they do not go on showing the removed one.
  settleOnMapPoint(editor, state.selection.currentPoint);
  stepCurrentPoint(editor);
}

bool beginFeature(Editor& editor, std::string_view name, MapPixel firstPoint) {
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  if (!hasRoomForFeature(document, 2)) {
    beep(editor, AttentionBeep);
    return false;
  }
  const int slot = addNewFeature(document, state.selection.currentColour, std::string(name),
                                 firstPoint.x, firstPoint.y);
  if (slot == 0) {
    beep(editor, AttentionBeep);
    return false;
  }
  state.selection.currentPoint = slot;
  state.selection.currentFeature = featureOf(document, slot);
  return true;
}

bool chooseColour(Editor& editor) {
  Display& display = editor.platform.display;
  moveTextCursor(display, QuestionRow, 1);
  for (int c = 1; c <= ColourChoices; ++c) {
    const std::string number = std::to_string(c);
    printText(display, (number.size() < 2 ? " " + number : number) + "   ", false);
    drawLine(display, 40.0f * (c - 1) + 16, 335, 40.0f * c, 349, c, LineKind::filledBox);
  }
  const std::string answer =
      askLine(editor, "Select color (4,7,10-Hwys 11-Water 12-Hwy 13-Spcl 14-City)");
  // The answer is held at 32-bit width, as the colour is.
  const float value = static_cast<float>(readNumber(answer));
  const bool rejected = !(value <= ColourChoices && value >= 1);
  if (rejected) {
    // Kept as given, within what the colour field can hold.
    const float held = value > 1000 ? 1000 : (value < -1000 ? -1000 : value);
    editor.state.selection.currentColour = static_cast<int>(held);
  } else {
    editor.state.selection.currentColour = static_cast<int>(roundHalfEven(value));
  }
  return rejected;
}

void newFeature(Editor& editor) {
  Display& display = editor.platform.display;
  moveTextCursor(display, GraphicsTextRows - 1, 1);
  printText(display, std::string(27, ' '), false);
  const std::string name = askLine(editor, "Enter reference name for new feature");
  if (name.empty()) return;
  if (chooseColour(editor)) return;
  if (!hasRoomForFeature(editor.document, 2)) {
    beep(editor, AttentionBeep);
    return;
  }
  if (editor.state.turn.lastCommand == "B") {
    showStatusLine(editor, QuestionRow, "NOW USE DIGITIZER TO ADD NEW POINTS TO THIS FEATURE...",
                   LightGreen);
    beginFeatureFromDigitizer(editor, name);
    return;
  }
  showStatusLine(editor, QuestionRow,
                 "NOW MOVE CURSOR AND USE EDIT-ADD TO ADD POINTS TO THIS NEW FEATURE...", LightGreen);
  MapPixel pixel;
  if (!cursorToStoredPixel(editor, pixel)) return;
  beginFeatureAt(editor, name, pixel);
}

void hotkeyFeature(Editor& editor, int colour, std::string_view name) {
  editor.state.selection.currentColour = colour;
  if (!editor.state.devices.digitizerOpen) return;
  if (!hasRoomForFeature(editor.document, 2)) {
    beep(editor, AttentionBeep);
    return;
  }
  beginFeatureFromDigitizer(editor, name);
}

void addReferenceMarker(Editor& editor) {
  // A box 10 screen pixels wide and 6 high with its lower-left corner at the cursor, as offsets
  // from the cursor in screen pixels; the left edge is drawn twice.
  static constexpr float offsetX[ReferenceMarkerPoints] = {0, 0, 10, 10, 0, 0};
  static constexpr float offsetY[ReferenceMarkerPoints] = {0, -6, -6, 0, 0, -6};
  editor.state.selection.currentColour = ReferenceMarkerColour;
  if (!hasRoomForFeature(editor.document, 2 + ReferenceMarkerPoints - 1)) {
    beep(editor, AttentionBeep);
    return;
  }
  // All six points are converted at the zoom of the moment before anything changes, so a refused
  // corner leaves no half box behind.
  const ScreenPoint at = cursorScreenPosition(editor);
  MapPixel pixels[ReferenceMarkerPoints];
  for (int k = 0; k < ReferenceMarkerPoints; ++k) {
    if (!screenToStoredPixel(editor, at.x + offsetX[k], at.y + offsetY[k], pixels[k])) return;
  }
  if (!beginFeatureAt(editor, "Ref Point", pixels[0])) return;
  for (int k = 1; k < ReferenceMarkerPoints; ++k) addPointAtPixel(editor, pixels[k]);
  showCursorReadout(editor);
}

void changeFeatureColour(Editor& editor) {
  const int start = currentFeatureStartSlot(editor);
  if (start == 0) {
    beep(editor, AttentionBeep);
    return;
  }
  if (chooseColour(editor)) return;
  editor.document.y[start] = static_cast<std::int16_t>(editor.state.selection.currentColour);
  editor.state.modifiedCount += 1;
  editor.drawing.drawColour = editor.state.selection.currentColour;
  editor.drawing.drawStart = start + 1;
  drawMapFrom(editor);
}

void killFeature(Editor& editor) {
  MapDocument& document = editor.document;
  const int start = currentFeatureStartSlot(editor);
  if (start == 0) {
    beep(editor, AttentionBeep);
    return;
  }
  int end = start + 1;
  while (end < document.pointCount && !isMarker(document, end)) ++end;
  // The marker at `end` lands on `start`; everything after it moves down.
  const int removed = end - start;
  for (int k = end; k <= document.pointCount; ++k) {
    document.x[start + (k - end)] = document.x[k];
    document.y[start + (k - end)] = document.y[k];
  }
  for (int k = document.pointCount - removed + 1; k <= document.pointCount; ++k) {
    document.x[k] = 0;
    document.y[k] = 0;
  }
  document.pointCount -= removed;
  document.y[document.pointCount] = 0;
  removeFeatureName(editor, featureOf(document, start));
  // The next Feature's first point, or the last point before the killed Feature.
  settleOnMapPoint(editor, start + 1);
  redrawMap(editor);
}
