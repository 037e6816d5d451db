/*
 * Builds small maps on a headless page, moves the cursor or the selection by keys or directly in
 * the state, and checks the text rows, pixels, tones and selected point that result. setMap comes
 * first and redrawMap next, because the single readouts write onto a page that is already drawn.
 * Many expected numbers follow from the slots: each feature takes one marker slot and then its
 * points, and an end marker closes the list, so the first point of a map whose first feature has
 * points is slot 2.
 */
#include "editor/core/current_point.h"
#include "editor/core/map_drawing.h"
#include "editor/core/status_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/map_page_fixture.h"
#include "editor/core/point_navigation.h"
#include "editor/core/viewport.h"
#include "platform/keyboard.h"

namespace {

using ::testing::HasSubstr;

// One cursor position and range with the start of the three rows it must produce; the rows are
// compared from column 1, so the padding counts too.
struct ReadoutRow {
  const char* name;
  float range;
  float lat, lon;
  const char* rangeRow;
  const char* latRow;
  const char* lonRow;
};

// The fraction times 60 gives the minutes: 10.091666 has 0.091666 * 60 = 5.49996, shown as 5.50.
// The decimal form is cut and not rounded, hence 10.0916. A minus sign appears with the decimal
// form alone, in the column that is otherwise blank, and the range is set right in four columns.
constexpr ReadoutRow ReadoutRows[] = {
    {"northWest", 64, 33.5f, 97.25f, " RNG  64 Miles Decimal", " LAT  33 30.00 33.5",
     " LON  97 15.00 97.25"},
    {"southWidest", 8192, -33.5f, 97.25f, " RNG8192 Miles Decimal", " LAT  33 30.00-33.5",
     " LON  97 15.00 97.25"},
    {"minutesBelowTen", 512, 10.091666f, -5.5f, " RNG 512 Miles Decimal",
     " LAT  10  5.50 10.0916", " LON  5 30.00-5.5"},
};

TEST(StatusLines, CursorReadoutRows) {
  for (const ReadoutRow& row : ReadoutRows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(row.lat, row.lon, 100, row.range, {{2, "ONE", {{150, 60}, {160, 60}}}});
    redrawMap(page.editor);
    EXPECT_EQ(page.row(1).substr(0, 22), row.rangeRow);
    // The left block ends at column 22; the map counts follow from column 71.
    const std::string latRow = std::string(row.latRow) + " ";
    // The blank added at the end makes the comparison fail if a character of an older value is
    // left directly behind the new one.
    const std::string lonRow = std::string(row.lonRow) + " ";
    EXPECT_EQ(page.row(2).substr(0, latRow.size()), latRow);
    EXPECT_EQ(page.row(3).substr(0, lonRow.size()), lonRow);
    // The cursor sits on the view centre, map pixel (100, 100).
    EXPECT_EQ(page.row(42), "Cursor coordnts: 100   100");
    EXPECT_TRUE(page.editor.state.turn.key.empty());
  }
}

// Drawing the sprite twice at one place by XOR brings back what was under it. So a move there and
// back must give the very same pixels, and a sprite erased at the wrong place or drawn once too
// often would leave a trace.
TEST(StatusLines, CursorSpriteMovesByXor) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{2, "ONE", {{150, 60}, {160, 60}}}});
  redrawMap(page.editor);
  const Display& display = page.platform->display;
  // The map area between the text rows of the top and the bottom.
  const auto mapArea = [&display](int pageIndex = 1) {
    const auto& pixels = display.pages[pageIndex].pixels;
    return std::vector<std::uint8_t>(pixels.begin() + 32 * ScreenWidth,
                                     pixels.begin() + 312 * ScreenWidth);
  };
  const std::vector<std::uint8_t> before = mapArea();
  // The sprite at the view centre: its ring's rightmost pixel is yellow.
  EXPECT_EQ(pixelAt(display, 324, 175), 14);
  page.editor.cursor.cursorLat += 0.5f;
  showCursorReadout(page.editor);
  EXPECT_EQ(pixelAt(display, 324, 175), 0);
  page.editor.cursor.cursorLat -= 0.5f;
  showCursorReadout(page.editor);
  EXPECT_EQ(mapArea(), before);

  // Moved while the help page is drawn on: neither page gets a stray sprite.
  page.editor.state.screen.screenMode = ScreenMode::map;
  // With page 0 being drawn on, a move must not XOR the sprite onto the help, nor lose track of
  // where it stands on the map. The comparison after the return to page 1 would show a second
  // sprite or a missing one.
  setPages(page.platform->display, 0, 0);
  const std::vector<std::uint8_t> helpPage = mapArea(0);
  page.editor.cursor.cursorLat += 0.5f;
  showCursorReadout(page.editor);
  EXPECT_EQ(mapArea(0), helpPage);
  setPages(page.platform->display, 1, 1);
  page.editor.cursor.cursorLat -= 0.5f;
  showCursorReadout(page.editor);
  EXPECT_EQ(mapArea(), before);
}

TEST(StatusLines, FlagsAndMapCounts) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{2, "ONE", {{150, 60}, {160, 60}}}});
  Editor& editor = page.editor;
  editor.document.header.mapRange = 123.456f;
  editor.state.files.loadSeconds = 1.234567f;
  editor.state.settings.compressed = true;
  editor.state.settings.redrawOn = false;
  editor.state.settings.labelsOn = false;
  redrawMap(editor);
  // PTS counts slots and not points: a marker, two points and the end marker make 4. The load time
  // is cut to 1.23, and the header's range on row 4 to the four characters "123.".
  EXPECT_EQ(page.row(1).substr(23), "LOADtime 1.23 COMPRESSED redrw-off LABELS-OFF! PTS 4");
  EXPECT_EQ(page.row(2).substr(70), "LBLS  0");
  EXPECT_EQ(page.row(3).substr(70), "PPD 100");
  EXPECT_EQ(page.row(4).substr(70), "Rng 123.");
  EXPECT_EQ(page.row(43),
            "Use +/- to move MAPpoint.   N/P for Next/Previous Feature.   H for HELP!.");

  editor.state.settings.compressed = false;
  editor.state.settings.redrawOn = true;
  editor.state.settings.labelsOn = true;
  showStatusFlags(editor);
  // A flag that goes off leaves blanks of its own width, the ten of COMPRESSED and a space at
  // either side, so REDRAW-ON stays in the column where redrw-off stood.
  EXPECT_EQ(page.row(1).substr(23, 34), "LOADtime 1.23            REDRAW-ON");
}

TEST(StatusLines, InspectorRowKeepsValueColumns) {
  // The points are all alike, so whichever number is selected the values are 150 and 60, and just
  // the width of the number varies. 12100 of them put slot 12000 inside the feature.
  std::vector<std::pair<int, int>> points(12100, {150, 60});
  struct Row {
    int point;
    const char* text;
  };
  // The first value starts in column 18 for three and four digits, as "vals:" gives up its s for
  // the fourth. A fifth digit moves it to column 19, and the gap after it shrinks by one, so the
  // second value keeps column 24.
  const Row rows[] = {
      {999, "MapPt# 999 vals: 150   60"},
      {1000, "MapPt# 1000 val: 150   60"},
      {12000, "MapPt# 12000 val: 150  60"},  // too long for its field: stays on the row
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point);
    MapPageFixture page;
    page.setMap(40, 80, 100, 64, {{2, "ONE", points}});
    redrawMap(page.editor);
    page.editor.state.selection.currentPoint = row.point;
    showPointInspector(page.editor);
    EXPECT_EQ(page.row(41), row.text);
    EXPECT_EQ(page.row(42), "Cursor coordnts: 100   100");
  }
}

// A shorter value written over a longer one leaves none of the old characters behind.
TEST(StatusLines, ShorterValuesLeaveNoStaleCharacters) {
  MapPageFixture page;
  page.setMap(38.94444f, 76.12345f, 100, 64, {{2, "ONE", {{150, 1330}, {150, 5}}}});
  Editor& editor = page.editor;
  redrawMap(editor);
  EXPECT_EQ(page.row(41), "MapPt# 2   vals: 150   1330");
  EXPECT_EQ(page.row(42), "Cursor coordnts: 100   100");
  page.press({"+"});
  EXPECT_EQ(page.row(41), "MapPt# 3   vals: 150   5");

  // The cursor starts 100 map pixels below the origin; 12.3 degrees at 100 pixels each add 1230.
  editor.cursor.cursorLat -= 12.3f;  // map pixel Y 1330
  showCursorReadout(editor);
  EXPECT_EQ(page.row(42), "Cursor coordnts: 100   1330");
  editor.cursor.cursorLat = 33.5f;
  editor.cursor.cursorLon = 5.5f;
  showCursorReadout(editor);
  EXPECT_EQ(page.row(2).substr(0, 23), " LAT  33 30.00 33.5    ");
  EXPECT_EQ(page.row(3).substr(0, 23), " LON  5 30.00 5.5      ");
  editor.cursor.cursorLat = 38.94444f + 0.95f;  // map pixel Y 5
  editor.cursor.cursorLon = 76.12345f;
  showCursorReadout(editor);
  EXPECT_EQ(page.row(42), "Cursor coordnts: 100   5");

  MapDocument& document = editor.document;
  // The count is raised for this one status line and put back at once, since the map has just 4
  // slots in use and nothing may walk through 10000.
  document.pointCount = 10000;
  document.header.mapRange = 33.333f;
  showMapStatus(editor);
  document.pointCount = 4;
  document.header.mapRange = 5;
  // Pixel (636, 28) lies in column 80 of row 4, beyond the end of "Rng 33.3" in column 78.
  // Clearing old characters must stop at the cells that held text, or it would wipe out parts of
  // the map.
  plotPoint(page.platform->display, 636, 28, 13);  // map drawn under a cell without text
  showMapStatus(editor);
  EXPECT_EQ(page.row(1).substr(70), "PTS 4");
  EXPECT_EQ(page.row(4).substr(70), "Rng 5");
  EXPECT_EQ(page.pixel(636, 28), 13);

  // Row 40 after a feature number of four digits.
  MapPageFixture many;
  // With one point each, feature n has its marker in slot 2n - 1 and its point in slot 2n, so
  // feature 1000 is selected through slot 2000. The name is cut to 12 characters.
  std::vector<FeatureRows> features(1000, FeatureRows{2, "ABCDEFGHIJKLMN", {{150, 60}}});
  many.setMap(40, 80, 100, 64, features);
  many.editor.state.selection.currentPoint = 2000;
  many.editor.state.selection.currentFeature = 1000;
  redrawMap(many.editor);
  EXPECT_EQ(many.row(40), "Fture# 1000 ABCDEFGHIJKL");
  // R goes back to slot 2, and + passes the marker in slot 3 to slot 4, feature 2. The new row is
  // one character shorter than the old one, so its last column must be blanked.
  many.press({"R", "+"});
  EXPECT_EQ(many.row(40), "Fture# 2   ABCDEFGHIJKL");
}

// The main point is that redrawMap returns at all. On these scales no move of the view brings the
// point to the middle, so centring has to give up, and it must do so without switching the setting
// or the screen mode.
TEST(StatusLines, AutoCentreEndsOnScalesThatCannotCentre) {
  struct Row {
    const char* name;
    float pixelsPerDegree;
  };
  for (const Row row : {Row{"zeroScale", 0}, Row{"tinyScale", 1e-30f}, Row{"hugeScale", 1e30f}}) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(40, 80, row.pixelsPerDegree, 64, {{2, "ONE", {{900, 700}, {910, 700}}}});
    page.editor.state.settings.autoCentre = true;
    redrawMap(page.editor);
    EXPECT_TRUE(page.editor.state.settings.autoCentre);
    EXPECT_EQ(page.editor.state.screen.screenMode, ScreenMode::map);
  }
}

TEST(StatusLines, AutoCentreBringsAFarPointToTheMiddle) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{2, "ONE", {{900, 700}, {910, 700}}}});
  page.editor.state.settings.autoCentre = true;
  redrawMap(page.editor);
  // Map pixel (900, 700) is 9 degrees east and 7 south of the origin at 41 N 81 W.
  EXPECT_NEAR(page.editor.view.centreLon, 72, 1e-3);
  EXPECT_NEAR(page.editor.view.centreLat, 34, 1e-3);
  // Once centred, the selected slot 2 must fall on the middle of the 640 by 350 screen, and the
  // ring around it must have followed.
  const ScreenPoint point = mapToScreen(page.editor, 900, 700);
  EXPECT_NEAR(point.x, 320, 0.01);
  EXPECT_NEAR(point.y, 175, 0.01);
  EXPECT_NEAR(page.editor.drawing.ringX, 320, 0.01);
}

// Feature ONE in slots 2-4, marker 5, feature TWO in slots 6-7, EndMarker 8.
std::vector<FeatureRows> twoFeatures() {
  return {{2, "ONE", {{150, 60}, {160, 60}, {170, 60}}}, {3, "TWO", {{200, 80}, {210, 80}}}};
}

// The start is written into the selection after the redraw, so row 40 still shows feature 1 until
// a key rewrites it. featureRowWritten is false for the step that leaves the row alone, and the
// row is then not checked.
struct StepRow {
  const char* name;
  int startPoint, startFeature;
  std::vector<std::string> keys;
  int point, feature;
  int beeps;
  bool featureRowWritten;
};

TEST(StatusLines, SteppingThroughPointsAndFeatures) {
  // N lands on the first point of the next feature, P on the last point of the one before. At the
  // ends both go as far as they can within the feature and beep: N from slot 6 to 7, P from slot 3
  // to 2.
  const StepRow rows[] = {
      {"plusInsideFeature", 2, 1, {"+"}, 3, 1, 0, true},
      {"plusOverMarker", 4, 1, {"+"}, 6, 2, 0, true},
      {"plusOnLastPoint", 7, 2, {"+"}, 7, 2, 1, true},
      {"minusOverMarker", 6, 2, {"-"}, 4, 1, 0, true},
      {"minusOnFirstPoint", 2, 1, {"-"}, 2, 1, 1, true},
      {"nextFeature", 3, 1, {"N"}, 6, 2, 0, true},
      {"nextOnLastFeature", 6, 2, {"N"}, 7, 2, 1, true},
      {"nextOnLastPoint", 7, 2, {"N"}, 7, 2, 1, false},
      {"previousFeature", 7, 2, {"P"}, 4, 1, 0, true},
      {"previousOnFirstFeature", 3, 1, {"P"}, 2, 1, 1, true},
      {"resetThenPlus", 7, 2, {"R", "+"}, 3, 1, 0, true},
  };
  for (const StepRow& row : rows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(40, 80, 100, 64, twoFeatures());
    redrawMap(page.editor);
    page.editor.state.selection.currentPoint = row.startPoint;
    page.editor.state.selection.currentFeature = row.startFeature;
    // Tones from the redraw must not count among the beeps of the key.
    page.platform->tone.played.clear();
    page.press(row.keys);
    EXPECT_EQ(page.editor.state.selection.currentPoint, row.point);
    EXPECT_EQ(page.editor.state.selection.currentFeature, row.feature);
    EXPECT_EQ(page.beeps(), row.beeps);
    if (row.featureRowWritten) {
      EXPECT_EQ(page.row(40), row.feature == 1 ? "Fture# 1   ONE" : "Fture# 2   TWO");
    }
  }
}

// Features without points at either end of the list: the step that runs into the end comes
// back to the nearest point, with a beep, and keeps that point's feature number.
TEST(StatusLines, SteppingIntoAnEmptyFeatureAtAnEnd) {
  struct Row {
    const char* name;
    std::vector<FeatureRows> features;
    int startPoint, startFeature;
    const char* key;
    int point, feature;
  };
  // In the first map EMPTY is just the marker in slot 4, with the end marker in 5, so + from slot
  // 3 finds no point and returns. In the second EMPTY's marker is slot 1 and ONE's slot 2, so -
  // from slot 3 runs off the front.
  const Row rows[] = {
      {"plusIntoEmptyLast", {{2, "ONE", {{150, 60}, {160, 60}}}, {3, "EMPTY", {}}}, 3, 1, "+",
       3, 1},
      {"minusIntoEmptyFirst", {{3, "EMPTY", {}}, {2, "ONE", {{150, 60}, {160, 60}}}}, 3, 2, "-",
       3, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(40, 80, 100, 64, row.features);
    page.editor.state.selection.currentPoint = row.startPoint;
    page.editor.state.selection.currentFeature = row.startFeature;
    redrawMap(page.editor);
    page.platform->tone.played.clear();
    page.press({row.key});
    EXPECT_EQ(page.editor.state.selection.currentPoint, row.point);
    EXPECT_EQ(page.editor.state.selection.currentFeature, row.feature);
    EXPECT_EQ(page.row(40), "Fture# " + std::to_string(row.feature) + "   ONE");
    EXPECT_EQ(page.beeps(), 1);
  }
}

// N and P over a feature without points between two others, and P back to a feature of one
// point.
TEST(StatusLines, NextAndPreviousOverShortFeatures) {
  const std::vector<FeatureRows> withEmpty = {
      {2, "ONE", {{150, 60}, {160, 60}}}, {3, "EMPTY", {}}, {4, "THREE", {{200, 80}, {210, 80}}}};
  const std::vector<FeatureRows> withSingle = {{2, "ONE", {{150, 60}}},
                                               {3, "TWO", {{200, 80}, {210, 80}}}};
  struct Row {
    const char* name;
    const std::vector<FeatureRows>& features;
    const char* key;
    int startPoint, startFeature;
    int point, feature;
    const char* featureRow;
  };
  const Row rows[] = {
      // ONE in slots 2-3, EMPTY's marker in 4, THREE in 6-7.
      {"nextOverEmpty", withEmpty, "N", 2, 1, 6, 3, "Fture# 3   THREE"},
      {"previousOverEmpty", withEmpty, "P", 7, 3, 3, 1, "Fture# 1   ONE"},
      // ONE in slot 2, TWO in 4-5.
      {"previousToSinglePoint", withSingle, "P", 5, 2, 2, 1, "Fture# 1   ONE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(40, 80, 100, 64, row.features);
    redrawMap(page.editor);
    page.editor.state.selection.currentPoint = row.startPoint;
    page.editor.state.selection.currentFeature = row.startFeature;
    page.press({row.key});
    EXPECT_EQ(page.editor.state.selection.currentPoint, row.point);
    EXPECT_EQ(page.editor.state.selection.currentFeature, row.feature);
    EXPECT_EQ(page.row(40), row.featureRow);
  }
}

TEST(StatusLines, GoToPointPutsCursorOnIt) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, twoFeatures());
  redrawMap(page.editor);
  // The origin is 41 N 81 W, so slot 6 at (200, 80) lies 2 degrees east and 0.8 south of it: 79 W
  // and 40.2 N.
  page.editor.state.selection.currentPoint = 6;
  goToCurrentPoint(page.editor);
  EXPECT_NEAR(page.editor.cursor.cursorLon, 79, 1e-4);  // X 200 is 1 degree east of 80
  EXPECT_NEAR(page.editor.cursor.cursorLat, 40.2f, 1e-4);
  EXPECT_EQ(page.row(42), "Cursor coordnts: 200   80");
  EXPECT_EQ(featureStart(page.editor), 6);
  page.editor.state.selection.currentPoint = 4;
  EXPECT_EQ(featureStart(page.editor), 2);
}

// ONE (colour 2): slots 2, 3. TWO (3): 5, 6. THREE (4): 8 on the same pixel as slot 2, 9 next
// to it. EndMarker 10.
std::vector<FeatureRows> searchMap() {
  return {{2, "ONE", {{150, 60}, {250, 60}}},
          {3, "TWO", {{150, 100}, {250, 100}}},
          {4, "THREE", {{150, 60}, {152, 61}}}};
}

// Changes the cursor's position in the state alone and draws nothing; the key pressed next acts
// from there.
void putCursorOn(MapPageFixture& page, int x, int y) {
  const LatLon place = mapPixelToDegrees(page.editor, static_cast<float>(x), static_cast<float>(y));
  page.editor.cursor.cursorLon = place.lon;
  page.editor.cursor.cursorLat = place.lat;
}

const std::string SearchText = "SEARCHING THROUGH ALL POINTS IN FILE... ";

TEST(StatusLines, SearchExactHitInSecondPass) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, searchMap());
  redrawMap(page.editor);
  // Under the MAPLIST borders the highlight's drawing ends with the border line on row 43.
  page.editor.state.screen.screenMode = ScreenMode::show;
  // Slot 9 lies exactly here. Slots 2 and 8 are just two pixels to the left and one up and come
  // earlier in the list, so a search that took the first point nearby would stop at one of them.
  putCursorOn(page, 152, 61);
  page.press({"\r"});
  EXPECT_EQ(page.editor.state.selection.currentPoint, 9);
  EXPECT_EQ(page.editor.state.selection.currentFeature, 3);
  EXPECT_EQ(page.row(43), " Displaying map borders > 32mi.  ZOOM and re-do to see smaller.");
}

TEST(StatusLines, SearchFindingNothing) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, searchMap());
  redrawMap(page.editor);
  // Slot 3 is not what setMap selects, so a search that reset the selection to the first point
  // would be noticed.
  page.editor.state.selection.currentPoint = 3;
  putCursorOn(page, 150, 135);  // 35 map pixels below the nearest point
  const float cursorLat = page.editor.cursor.cursorLat;
  page.press({"\r"});
  EXPECT_EQ(page.row(43), SearchText + std::string(21, '.') + "None found!");
  EXPECT_EQ(page.editor.state.selection.currentPoint, 3);
  EXPECT_FLOAT_EQ(page.editor.cursor.cursorLat, cursorLat);
}

TEST(StatusLines, SearchHighlightsFoundFeatureInWhiteDots) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, searchMap());
  redrawMap(page.editor);
  putCursorOn(page, 150, 100);
  page.press({"\r"});
  EXPECT_EQ(page.editor.state.selection.currentPoint, 5);
  // The sample starts 20 map pixels along the line from slot 5 to slot 6, away from the marks
  // drawn at the found point itself.
  const ScreenPoint from = mapToScreen(page.editor, 170, 100);
  std::string pattern;
  for (int x = 0; x < 32; ++x) {
    const int colour = page.pixel(from.x + static_cast<float>(x), from.y);
    pattern += colour == 15 ? 'w' : colour == 3 ? 'c' : '?';
  }
  // The dots go two white, two in the feature's own colour. The expected text has 36 characters
  // and the sample 32, so the sample may begin at any of the four places in the pattern.
  EXPECT_THAT(std::string("wwccwwccwwccwwccwwccwwccwwccwwccwwcc"), HasSubstr(pattern))
      << pattern;
}

TEST(StatusLines, SearchHighlightStaysWhiteUnderTheBorders) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{15, "WHITE", {{150, 100}, {250, 100}}}});
  redrawMap(page.editor);
  // Borders on screen: white features are drawn grey.
  page.editor.state.screen.screenMode = ScreenMode::show;
  putCursorOn(page, 150, 100);
  page.press({"\r"});
  const ScreenPoint from = mapToScreen(page.editor, 170, 100);
  int white = 0;
  for (int x = 0; x < 32; ++x) white += page.pixel(from.x + static_cast<float>(x), from.y) == 15;
  // Two white pixels in every four make 16 of 32 wherever the pattern begins. The rest of the line
  // is grey under the borders, so a highlight dimmed along with it would count 0.
  EXPECT_EQ(white, 16);
}

TEST(StatusLines, CtrlEnterContinuesAndWrapsOnce) {
  MapPageFixture page;
  // Slots 2 and 8 share one pixel; the other points are far from it.
  page.setMap(40, 80, 100, 64,
              {{2, "ONE", {{150, 60}, {250, 60}}},
               {3, "TWO", {{150, 100}, {250, 100}}},
               {4, "THREE", {{150, 60}, {400, 60}}}});
  redrawMap(page.editor);
  putCursorOn(page, 150, 60);
  struct Step {
    std::string key;
    int point, feature;
  };
  // Enter searches from the start of the list and finds slot 2. Ctrl-Enter goes on behind the
  // current point to slot 8, and from there past the end of the list back to slot 2.
  const Step steps[] = {{"\r", 2, 1}, {"\n", 8, 3}, {"\n", 2, 1}, {"\n", 8, 3}};
  for (const Step& step : steps) {
    page.press({step.key});
    EXPECT_EQ(page.editor.state.selection.currentPoint, step.point);
    EXPECT_EQ(page.editor.state.selection.currentFeature, step.feature);
  }
}

TEST(StatusLines, MoveOnlyClickTurnsRingRedUntilTheCursorMoves) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, searchMap());
  redrawMap(page.editor);
  const ScreenPoint point = mapToScreen(page.editor, 150, 60);
  // The ring has a radius of 10 pixels across, and its height is scaled by CircleAspect. Its top
  // may round to a neighbouring line, so ringHas accepts a pixel one line above or below.
  const ScreenPoint ringTop{point.x, point.y - 10 * CircleAspect};
  const auto ringHas = [&](int colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (page.pixel(ringTop.x, ringTop.y + static_cast<float>(dy)) == colour) return true;
    }
    return false;
  };
  page.press({extendedKey(KeyCode::F1)});
  EXPECT_TRUE(page.editor.state.settings.moveOnlyClick);
  EXPECT_TRUE(ringHas(12));
  // A cursor key ends the move-only state, and the ring must be redrawn in white at once, with no
  // red left underneath.
  page.press({extendedKey(KeyCode::Up)});
  EXPECT_FALSE(page.editor.state.settings.moveOnlyClick);
  EXPECT_TRUE(ringHas(15));
  EXPECT_FALSE(ringHas(12));
}

}  // namespace
