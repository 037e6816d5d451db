// The instruments on the text rows of the map page: range and cursor position (rows 1-3, 42),
// flags and counts (rows 1-4), the current feature (row 40) and point (row 41), the help line.
#include "editor/core/status_lines.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "editor/core/current_point.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "map/number_text.h"

namespace {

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
constexpr int FeatureRow = 40;
constexpr int PointRow = AnswerRow;  // between prompts the answer row shows the current point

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

}  // namespace

void writeCursorRows(Editor& editor, ScreenPoint at) {
  const Cursor& cursor = editor.cursor;
  Display& display = editor.platform.display;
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

  const MapPixel underCursor = screenToMapRoundHalfUp(editor, at.x, at.y);
  moveTextCursor(display, 42, 1);
  printText(display, "Cursor coordnts:", false);
  tabOnRow(display, 17);
  printText(display, printedNumber(underCursor.x), false);
  tabOnRow(display, 23);
  printText(display, printedNumber(underCursor.y), false);
  blankToColumn(display, PointRowsEnd);

  // Frames around rows 1-3 up to column 22 (the range and the cursor position) and around
  // their degrees and minutes fields, two pixels beyond the 8-pixel cells.
  drawLine(display, 0, 0, 178, 24, LightRed, LineKind::box);
  drawLine(display, 0, 0, 116, 24, LightRed, LineKind::box);
}

void writeFeatureRow(Editor& editor) {
  Display& display = editor.platform.display;
  const int feature = editor.state.selection.currentFeature;
  const std::string name =
      feature >= 0 && feature <= MaxFeatureNames ? editor.document.featureNames[feature] : "";
  moveTextCursor(display, FeatureRow, 1);
  printText(display, "Fture#" + printedNumber(static_cast<float>(feature)), false);
  tabOnRow(display, 12);
  printText(display, fitted(name, 12), false);
  blankToColumn(display, PointRowsEnd);
}

void writePointRow(Editor& editor) {
  const EditorState& state = editor.state;
  Display& display = editor.platform.display;
  moveTextCursor(display, PointRow, 1);
  printText(display, "MapPt#" + printedNumber(static_cast<float>(state.selection.currentPoint)),
            false);
  // The shorter word after a four-digit index keeps the values in their columns.
  if (state.selection.currentPoint > 999) {
    tabOnRow(display, 13);
    printText(display, "val:", false);
  } else {
    tabOnRow(display, 12);
    printText(display, "vals:", false);
  }
  tabOnRow(display, 17);
  printText(display, printedNumber(static_cast<float>(slotX(editor, state.selection.currentPoint))),
            false);
  tabOnRow(display, 23);
  printText(display, printedNumber(static_cast<float>(slotY(editor, state.selection.currentPoint))),
            false);
  blankToColumn(display, PointRowsEnd);
  printText(display, "", true);
}

void showStatusFlags(Editor& editor) {
  const EditorState& state = editor.state;
  Display& display = editor.platform.display;
  moveTextCursor(display, 1, 24);
  printText(display, "LOADtime" + signedNumberText(state.files.loadSeconds).substr(0, 5) + " ",
            false);
  moveTextCursor(display, 1, 38);
  printText(display, state.settings.compressed ? "COMPRESSED" : "          ", false);
  moveTextCursor(display, 1, 49);
  printText(display, state.settings.redrawOn ? "REDRAW-ON" : "redrw-off", false);
  moveTextCursor(display, 1, 59);
  printText(display, state.settings.labelsOn ? "           " : "LABELS-OFF!", false);
  // The frame of the flags on row 1, columns 23 to 69.
  drawLine(display, 178, 0, 552, 9, LightRed, LineKind::box);
}

void showMapStatus(Editor& editor) {
  const MapDocument& document = editor.document;
  Display& display = editor.platform.display;
  showStatusLine(editor, QuestionRow,
                 "Use +/- to move MAPpoint.   N/P for Next/Previous Feature.   H for HELP!. ", Black);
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
