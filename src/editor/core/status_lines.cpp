// The instruments on the text rows of the map page (range, cursor position, flags, counts),
// the point inspector, and the ways of choosing the current point.
#include "editor/core/status_lines.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "map/number_text.h"

namespace {

constexpr int RingRadius = 10;
constexpr int MapPage = 1;
constexpr int MaxSearchTolerance = 30;  // map pixels; 21 passes from 0 up to this
constexpr const char* EnterKey = "\r";
constexpr const char* CtrlEnterKey = "\n";
constexpr const char* SearchMessage = "SEARCHING THROUGH ALL POINTS IN FILE...";

// The X or Y of a slot; slots outside the store read as 0, like the unused slot 0.
int slotX(const Editor& editor, int slot) {
  return slot >= 0 && slot <= MaxPointSlots ? editor.document.x[slot] : 0;
}
int slotY(const Editor& editor, int slot) {
  return slot >= 0 && slot <= MaxPointSlots ? editor.document.y[slot] : 0;
}

// A number written as a field of its own: its number text and one blank.
std::string printedNumber(float value) { return signedNumberText(value) + " "; }

std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// "##.##": five characters, two decimals, right-aligned.
std::string minutesField(float minutes) {
  char field[32];
  std::snprintf(field, sizeof field, "%5.2f", static_cast<double>(minutes));
  return field;
}

struct DegreesMinutes {
  float degrees = 0;
  float minutes = 0;
};

// Whole degrees and minutes, both never negative; the sign shows only in the decimal field.
DegreesMinutes splitDegrees(float value) {
  DegreesMinutes split;
  if (value > 0) {
    split.degrees = std::trunc(value);
    split.minutes = (value - split.degrees) * 60;
  } else {
    split.degrees = std::trunc(-value);
    split.minutes = -(value + split.degrees) * 60;
  }
  return split;
}

// A tab stop on the instrument rows. A number too long for its field pushes the rest of the
// row right instead of wrapping it onto the next instrument row.
void tabOnRow(Display& display, int column) {
  if (display.cursorColumn <= column) tabToColumn(display, column);
}

// The readout rows end with a number whose length varies: the cells after it up to these
// columns are blanked, so that a shorter value leaves no digits of a longer one behind.
constexpr int ReadoutBlockEnd = 23;  // rows 2 and 3 end at column 22
constexpr int PointRowsEnd = 29;     // rows 40, 41 and 42

// Blanks the cells from the text cursor up to `column` that still hold a character. Cells
// without one are passed over, so the map drawn under them stays.
void blankToColumn(Display& display, int column) {
  const int row = display.cursorRow;
  for (int cell = display.cursorColumn; cell < column && cell <= TextColumns; ++cell) {
    const std::uint8_t code = printedCell(display, row, cell);
    if (code != ' ' && code != 0) {
      moveTextCursor(display, row, cell);
      printText(display, " ", false);
    }
  }
}

bool spriteFits(float x, float y) { return x > 4 && x < 635 && y > 3 && y < 343; }

void putSprite(Editor& editor, float x, float y) {
  putBlock(editor.platform.display, static_cast<int>(std::lround(x)) - 4,
           static_cast<int>(std::lround(y)) - 3, editor.cursorSprite);
}

// Steps 1 and 2 of stepCurrentPoint: back into 2 .. pointCount - 1 with a beep.
void keepPointInList(Editor& editor) {
  EditorState& state = editor.state;
  if (state.currentPoint < 2) {
    state.currentPoint = 2;
    state.currentFeature = 1;
    beep(editor, 1);
    state.currentColour = 0;
  }
  if (state.currentPoint > editor.document.pointCount - 1) {
    state.currentPoint -= 1;
    beep(editor, 1);
    state.currentColour = 0;
  }
}

// Moves the current point over marker slots by `direction`, counting features from
// `feature`; false when the list ends before a point is reached (the current point is then left
// where it was).
bool stepOverMarkers(Editor& editor, int direction, int feature) {
  EditorState& state = editor.state;
  int point = state.currentPoint;
  while (slotX(editor, point) == 0) {
    point += direction;
    feature += direction;
    if (point < 2 || point > editor.document.pointCount - 1) return false;
  }
  if (point != state.currentPoint) state.currentColour = 0;
  state.currentPoint = point;
  state.currentFeature = feature;
  return true;
}

// One search over the slots from startPoint with growing tolerance; prints one dot per pass.
bool searchPasses(Editor& editor, MapPixel target, int startFeature, int startPoint) {
  const MapDocument& document = editor.document;
  Display& display = editor.platform.display;
  const int lastSlot = std::min(document.pointCount, MaxPointSlots);
  int tolerance = 0;
  while (tolerance <= MaxSearchTolerance) {
    if (tolerance > 10) tolerance += 1;
    printText(display, ".", false);
    int feature = startFeature;
    for (int i = std::max(startPoint, 0); i <= lastSlot; ++i) {
      const int x = document.x[i];
      const int y = document.y[i];
      if (x == 0) feature += 1;
      const bool lastExamined = feature >= document.featureNameCount;
      // Markers are not points, whatever their stored Y.
      if (x != 0 && target.x - tolerance < x && x < target.x + tolerance &&
          target.y - tolerance < y && y < target.y + tolerance) {
        editor.state.currentPoint = i;
        editor.state.currentFeature = feature;
        goToCurrentPoint(editor);
        return true;
      }
      if (lastExamined) break;
    }
    tolerance += 1;
  }
  return false;
}

}  // namespace

void showCursorReadout(Editor& editor) {
  EditorState& state = editor.state;
  Cursor& cursor = editor.cursor;
  Display& display = editor.platform.display;

  const bool ringWasRed = state.moveOnlyClick;
  state.moveOnlyClick = false;
  if (ringWasRed) showPointInspector(editor);

  // The sprite lives on the map page only. While another page is drawn on (help, version) it
  // stays where it was, so the XOR that removes it later still finds it.
  const ScreenPoint at = lonLatToScreen(editor, cursor.cursorLon, cursor.cursorLat);
  if (display.activePage == MapPage) {
    if (spriteFits(cursor.shownX, cursor.shownY)) putSprite(editor, cursor.shownX, cursor.shownY);
    cursor.shownX = at.x;
    cursor.shownY = at.y;
    if (spriteFits(at.x, at.y)) putSprite(editor, at.x, at.y);
  }

  const DegreesMinutes lon = splitDegrees(cursor.cursorLon);
  const DegreesMinutes lat = splitDegrees(cursor.cursorLat);

  const std::string rangeText = "   " + signedNumberText(editor.view.range);
  moveTextCursor(display, 1, 2);
  printText(display, "RNG" + rangeText.substr(rangeText.size() - 4) + " Miles Decimal", true);

  moveTextCursor(display, 2, 2);
  printText(display,
            "LAT " + printedNumber(lat.degrees) + minutesField(lat.minutes) +
                (signedNumberText(cursor.cursorLat) + " ").substr(0, 8),
            false);
  blankToColumn(display, ReadoutBlockEnd);
  printText(display, "", true);

  const std::string lonDegrees = signedNumberText(lon.degrees);
  moveTextCursor(display, 3, 2);
  printText(display,
            "LON " + lonDegrees.substr(lonDegrees.size() < 3 ? 0 : lonDegrees.size() - 3) + " " +
                minutesField(lon.minutes) +
                (signedNumberText(cursor.cursorLon) + "   ").substr(0, 8),
            false);
  blankToColumn(display, ReadoutBlockEnd);

  const MapPixel underCursor = screenToMap(editor, at.x, at.y);
  moveTextCursor(display, 42, 1);
  printText(display, "Cursor coordnts:", false);
  tabOnRow(display, 17);
  printText(display, printedNumber(underCursor.x), false);
  tabOnRow(display, 23);
  printText(display, printedNumber(underCursor.y), false);
  blankToColumn(display, PointRowsEnd);

  drawLine(display, 0, 0, 178, 24, 12, LineKind::box);
  drawLine(display, 0, 0, 116, 24, 12, LineKind::box);

  state.key.clear();
}

void showPointInspector(Editor& editor) {
  EditorState& state = editor.state;
  if (state.screenMode != "MAP") return;
  DrawingState& drawing = editor.drawing;
  Display& display = editor.platform.display;

  const int ringColour = state.moveOnlyClick ? 12 : 15;
  if (drawing.ringShown) drawCircle(display, drawing.ringX, drawing.ringY, RingRadius, 0);

  const int x = slotX(editor, state.currentPoint);
  const int y = slotY(editor, state.currentPoint);
  ScreenPoint ring = mapToScreen(editor, x, y);
  // Without a usable scale the point has no screen place to centre on.
  const bool onScreenScale = std::isfinite(ring.x) && std::isfinite(ring.y);
  if (state.autoCentre && onScreenScale &&
      (ring.x > 600 || ring.x < 40 || ring.y > 300 || ring.y < 40)) {
    goToCurrentPoint(editor);
    centreOnCursor(editor);
    ring = mapToScreen(editor, x, y);
  }
  // A map without a usable scale puts its points nowhere; then there is no ring to show.
  drawing.ringShown = std::isfinite(ring.x) && std::isfinite(ring.y);
  if (drawing.ringShown) {
    drawCircle(display, ring.x, ring.y, RingRadius, ringColour);
    drawing.ringX = ring.x;
    drawing.ringY = ring.y;
  }

  moveTextCursor(display, 41, 1);
  printText(display, "MapPt#" + printedNumber(static_cast<float>(state.currentPoint)), false);
  // The shorter word after a four-digit index keeps the values in their columns.
  if (state.currentPoint > 999) {
    tabOnRow(display, 13);
    printText(display, "val:", false);
  } else {
    tabOnRow(display, 12);
    printText(display, "vals:", false);
  }
  tabOnRow(display, 17);
  printText(display, printedNumber(static_cast<float>(x)), false);
  tabOnRow(display, 23);
  printText(display, printedNumber(static_cast<float>(y)), false);
  blankToColumn(display, PointRowsEnd);
  printText(display, "", true);
}

void stepCurrentPoint(Editor& editor) {
  EditorState& state = editor.state;
  const MapDocument& document = editor.document;
  keepPointInList(editor);
  // Steps over markers in the direction of travel ("-" and P go back, so P over a feature
  // without points reaches the last point of the feature before it). Several markers in a row
  // are all stepped over; where the list ends first, the other direction is tried, so the
  // current point never stays on a marker while the map has points.
  const int direction = state.key == "-" || state.key == "P" ? -1 : 1;
  if (!stepOverMarkers(editor, direction, state.currentFeature)) {
    // Back the other way: the marker the point stands on has not been passed, so it does not
    // count. This is a step past an end of the list, hence the beep.
    if (stepOverMarkers(editor, -direction, state.currentFeature + direction)) beep(editor, 1);
  }
  if (state.currentFeature < 0) state.currentFeature = 0;

  if (state.screenMode == "MAP") {
    Display& display = editor.platform.display;
    const int feature = state.currentFeature;
    const std::string name =
        feature >= 0 && feature <= MaxFeatureNames ? document.featureNames[feature] : "";
    moveTextCursor(display, 40, 1);
    printText(display, "Fture#" + printedNumber(static_cast<float>(feature)), false);
    tabOnRow(display, 12);
    printText(display, fitted(name, 12), false);
    blankToColumn(display, PointRowsEnd);
  }
  showPointInspector(editor);
}

void showStatusFlags(Editor& editor) {
  const EditorState& state = editor.state;
  Display& display = editor.platform.display;
  moveTextCursor(display, 1, 24);
  printText(display, "LOADtime" + signedNumberText(state.loadSeconds).substr(0, 5) + " ", false);
  moveTextCursor(display, 1, 38);
  printText(display, state.compressed ? "COMPRESSED" : "          ", false);
  moveTextCursor(display, 1, 49);
  printText(display, state.redrawOn ? "REDRAW-ON" : "redrw-off", false);
  moveTextCursor(display, 1, 59);
  printText(display, state.labelsOn ? "           " : "LABELS-OFF!", false);
  drawLine(display, 178, 0, 552, 9, 12, LineKind::box);
}

void showMapStatus(Editor& editor) {
  const MapDocument& document = editor.document;
  Display& display = editor.platform.display;
  showStatusLine(editor, 43,
                 "Use +/- to move MAPpoint.   N/P for Next/Previous Feature.   H for HELP!. ", 0);
  const std::string counts[] = {
      "PTS" + printedNumber(static_cast<float>(document.pointCount)),
      "LBLS " + printedNumber(static_cast<float>(document.labelCount)),
      "PPD" + printedNumber(document.header.pixelsPerDegree),
      "Rng" + signedNumberText(document.header.mapRange).substr(0, 5),
  };
  int row = 1;
  for (const std::string& count : counts) {
    moveTextCursor(display, row++, 71);
    printText(display, count, false);
    blankToColumn(display, TextColumns + 1);  // no digits of a longer count stay behind
    printText(display, "", true);
  }
}

void goToCurrentPoint(Editor& editor) {
  const int point = editor.state.currentPoint;
  const LatLon place = mapPixelToDegrees(editor, static_cast<float>(slotX(editor, point)),
                                         static_cast<float>(slotY(editor, point)));
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
  showCursorReadout(editor);
}

void nextFeature(Editor& editor) {
  EditorState& state = editor.state;
  const int pointCount = editor.document.pointCount;
  if (state.currentPoint >= pointCount - 1) {
    state.currentPoint = pointCount - 1;
    beep(editor, 1);
    return;
  }
  while (state.currentPoint < pointCount && slotX(editor, state.currentPoint) != 0) {
    state.currentPoint += 1;
  }
  if (state.currentPoint < pointCount - 1) {
    state.currentPoint += 1;
    state.currentFeature += 1;
  }
  state.currentColour = 0;
  stepCurrentPoint(editor);
}

void previousFeature(Editor& editor) {
  EditorState& state = editor.state;
  while (state.currentPoint > 1 && slotX(editor, state.currentPoint) != 0) {
    state.currentPoint -= 1;
  }
  if (state.currentPoint > 3) {
    state.currentPoint -= 1;
    state.currentFeature -= 1;
  }
  state.currentColour = 0;
  stepCurrentPoint(editor);
}

int featureStart(Editor& editor) {
  int slot = editor.state.currentPoint;
  while (slot > 1 && slotX(editor, slot - 1) != 0) slot -= 1;
  return slot;
}

void searchNearestPoint(Editor& editor) {
  EditorState& state = editor.state;
  Display& display = editor.platform.display;
  const ScreenPoint at = lonLatToScreen(editor, editor.cursor.cursorLon, editor.cursor.cursorLat);
  const MapPixel target = screenToMap(editor, at.x, at.y);

  showStatusLine(editor, 43, SearchMessage, 10);
  bool found = searchPasses(editor, target, state.searchStartFeature, state.searchStartPoint);
  if (!found && state.lastCommand == CtrlEnterKey) {
    // Once round from the first point, as Enter would search. The message is shown afresh so
    // that the dots of the second search stay on row 43.
    state.lastCommand = EnterKey;
    showStatusLine(editor, 43, SearchMessage, 10);
    found = searchPasses(editor, target, 1, 2);
  }
  if (!found) {
    printText(display, "None found!", false);
    return;
  }
  stepCurrentPoint(editor);
  state.currentColour = 0;
  DrawingState& drawing = editor.drawing;
  drawing.drawStart = featureStart(editor);
  drawing.drawColour = 15;
  drawing.lineStyle = DottedPattern;
  drawMapFrom(editor);
}
