#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "editor/core/map_drawing.h"
#include "editor/core/map_page_fixture.h"
#include "editor/core/viewport.h"

namespace {

// The page layout of these tests: view centre on the equator at 80 W, 100 pixels per degree,
// range 100, so one map pixel is one screen pixel high and 1.371429 wide; map pixel (X, Y) is
// at screen ((X - 100) x 1.371429 + 320, Y + 75).
constexpr float ViewLat = 0;
constexpr float ViewLon = 80;
constexpr float Ppd = 100;
constexpr float Range = 100;

ScreenPoint screenOf(int x, int y) {
  return {(static_cast<float>(x) - 100) * 1.371429f + 320, static_cast<float>(y) + 75};
}

// Pixels along a horizontal run: '1' the colour, '0' background, 'x' anything else.
std::string runPattern(const MapPageFixture& page, int colour, int fromX, int y, int count) {
  std::string pattern;
  for (int x = fromX; x < fromX + count; ++x) {
    const int value = pixelAt(page.platform->display, x, y);
    pattern += value == colour ? '1' : value == 0 ? '0' : 'x';
  }
  return pattern;
}

bool isRepeating(const std::string& pattern, const std::string& period) {
  std::string repeated;
  while (repeated.size() < pattern.size() + 2 * period.size()) repeated += period;
  return repeated.find(pattern) != std::string::npos;
}

bool colourNear(const MapPageFixture& page, ScreenPoint at, int colour, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (page.pixel(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)) == colour) {
        return true;
      }
    }
  }
  return false;
}

struct StyleRow {
  const char* name;
  int featureColour;
  bool whiteRailroads;
  bool underBorders;
  int shownColour;
  const char* period;  // one period of the line pattern
};

constexpr StyleRow StyleRows[] = {
    {"solidColour", 3, false, false, 3, "1"},
    {"railroadDashed", 8, false, false, 8, "11110000"},
    {"whiteRailroadDotted", 8, true, false, 15, "1100"},
    {"whiteDotted", 15, false, false, 15, "1100"},
    {"blackDrawnWhiteDotted", 0, false, false, 15, "1100"},
    {"brightDarkenedUnderBorders", 12, false, true, 4, "1"},
    {"whiteGreyUnderBorders", 15, false, true, 7, "1100"},
};

TEST(MapDrawing, ColourAndLineStyleRules) {
  for (const StyleRow& row : StyleRows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(ViewLat, ViewLon, Ppd, Range, {{row.featureColour, "F", {{150, 60}, {250, 60}}}});
    Editor& editor = page.editor;
    editor.state.settings.showEndpoints = false;
    editor.state.settings.whiteRailroads = row.whiteRailroads;
    redrawMap(editor);
    if (row.underBorders) {
      // The same walk while the MAPLIST borders are on screen.
      clearScreen(page.platform->display);
      editor.state.screen.screenMode = ScreenMode::show;
      editor.drawing.drawStart = 0;
      editor.drawing.penUp = false;
      drawMapFrom(editor);
    }
    const std::string pattern = runPattern(page, row.shownColour, 405, 135, 64);
    EXPECT_TRUE(isRepeating(pattern, row.period)) << pattern;
    EXPECT_TRUE(editor.drawing.penUp);
  }
}

// A partial drawing from inside a feature (as after adding a point) with the colour the last
// drawing found for the current point: the segments keep the feature's style and the point it
// starts from gets no start circle.
TEST(MapDrawing, PartialDrawingInsideAFeatureKeepsItsStyle) {
  for (const StyleRow& row : StyleRows) {
    if (row.underBorders) continue;
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(ViewLat, ViewLon, Ppd, Range,
                {{row.featureColour, "F", {{150, 60}, {200, 60}, {250, 60}, {300, 60}}}});
    Editor& editor = page.editor;
    editor.state.settings.whiteRailroads = row.whiteRailroads;
    editor.state.selection.currentPoint = 3;
    redrawMap(editor);
    clearScreen(page.platform->display);
    editor.drawing.drawStart = 3;
    editor.drawing.drawColour = editor.state.selection.currentColour;
    drawMapFrom(editor);
    const std::string pattern = runPattern(page, row.shownColour, 465, 135, 56);
    EXPECT_TRUE(isRepeating(pattern, row.period)) << pattern;
    EXPECT_FALSE(colourNear(page, screenOf(200, 60), 9, 3));
    EXPECT_TRUE(colourNear(page, screenOf(300, 60), 10, 4));
    EXPECT_TRUE(editor.drawing.penUp);
  }
}

TEST(MapDrawing, EndPointCircles) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "endpoints on" : "endpoints off");
    MapPageFixture page;
    page.setMap(ViewLat, ViewLon, Ppd, Range,
                {{2, "F", {{150, 60}, {200, 60}, {250, 90}}}});
    page.editor.state.settings.showEndpoints = shown;
    redrawMap(page.editor);
    const ScreenPoint first = screenOf(150, 60);
    const ScreenPoint last = screenOf(250, 90);
    EXPECT_EQ(colourNear(page, first, 9, 3), shown);   // light blue at the first point
    EXPECT_EQ(colourNear(page, last, 10, 4), shown);   // light green at the last point
    EXPECT_FALSE(colourNear(page, first, 10, 4));
    EXPECT_FALSE(colourNear(page, last, 9, 4));
    EXPECT_EQ(page.pixel(screenOf(175, 60).x, 135), 2);
  }
}

TEST(MapDrawing, OnePointFeatureAndEmptyFeatureKeepTheNextColour) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range,
              {{12, "ONE", {{150, 60}}}, {5, "EMPTY", {}}, {2, "TWO", {{200, 60}, {250, 60}}}});
  redrawMap(page.editor);
  const ScreenPoint point = screenOf(150, 60);
  EXPECT_EQ(page.pixel(point.x, point.y), 12);
  EXPECT_TRUE(colourNear(page, point, 9, 3));
  EXPECT_TRUE(colourNear(page, point, 10, 4));
  EXPECT_EQ(page.pixel(screenOf(175, 60).x, 135), 0);  // not joined to the next feature
  EXPECT_EQ(page.pixel(screenOf(225, 60).x, 135), 2);
}

TEST(MapDrawing, PointsBeforeTheFirstFeatureStandAlone) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {{2, "F", {{150, 100}, {250, 100}}}});
  MapDocument& document = page.editor.document;
  // Two unnamed points ahead of the first FeatureStart: slots 1 and 2.
  const std::int16_t xs[] = {150, 250, 0, 150, 250, 0};
  const std::int16_t ys[] = {60, 60, 2, 100, 100, 0};
  for (int slot = 1; slot <= 6; ++slot) {
    document.x[slot] = xs[slot - 1];
    document.y[slot] = ys[slot - 1];
  }
  document.pointCount = 6;
  redrawMap(page.editor);
  const ScreenPoint origin = screenOf(0, 0);
  const ScreenPoint first = screenOf(150, 60);
  for (int step = 4; step <= 16; ++step) {  // nothing along the way from the origin
    const float t = static_cast<float>(step) / 20;
    const ScreenPoint at{origin.x + (first.x - origin.x) * t, origin.y + (first.y - origin.y) * t};
    EXPECT_EQ(page.pixel(at.x, at.y), 0) << "at " << t;
  }
  EXPECT_FALSE(colourNear(page, origin, 10, 4));  // no feature ends at the origin
  EXPECT_TRUE(colourNear(page, screenOf(200, 60), 15, 1));  // drawn white dotted
  EXPECT_EQ(page.pixel(screenOf(200, 100).x, 175), 2);
}

TEST(MapDrawing, PointsCircledWhenShown) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range,
              {{2, "F", {{150, 60}, {200, 100}, {250, 60}, {300, 100}}}});
  page.editor.state.settings.showEndpoints = false;
  page.editor.state.settings.showPoints = true;
  redrawMap(page.editor);
  // Points after the feature's first segment are circled.
  EXPECT_TRUE(colourNear(page, screenOf(250, 60), 15, 1));
  EXPECT_TRUE(colourNear(page, screenOf(300, 100), 15, 1));
}

TEST(MapDrawing, ReferenceMarks) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {{2, "F", {{150, 60}, {250, 60}}}});
  MapHeader& header = page.editor.document.header;
  header.mapCentreLat = -0.5f;
  header.mapCentreLon = 79;
  header.mapRange = 6;  // box 10 pixels high, 18 wide each way
  redrawMap(page.editor);
  const ScreenPoint origin = screenOf(0, 0);
  EXPECT_EQ(page.pixel(origin.x, 150), 14);           // left edge of the compressible extent
  EXPECT_EQ(page.pixel(400, origin.y), 14);           // its top edge
  EXPECT_TRUE(colourNear(page, {origin.x + 12, origin.y}, 14, 1));  // origin ring
  const ScreenPoint centre = lonLatToScreen(page.editor, 79, -0.5f);
  EXPECT_EQ(page.pixel(centre.x + 25, centre.y), 15);  // centre cross
  EXPECT_EQ(page.pixel(centre.x, centre.y + 18), 15);
  EXPECT_EQ(page.pixel(centre.x - 18, centre.y + 5), 15);  // range box
  EXPECT_EQ(page.pixel(centre.x + 18, centre.y - 5), 15);
}

// The ring of the last picture is not erased again on the cleared page, where it would cut
// through the reference marks.
TEST(MapDrawing, RedrawLeavesTheOldRingAlone) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {{2, "F", {{150, 60}, {250, 60}}}});
  MapHeader& header = page.editor.document.header;
  header.mapCentreLat = ViewLat;
  header.mapCentreLon = ViewLon;
  redrawMap(page.editor);
  // A ring left on the centre mark by an earlier view.
  page.editor.drawing.ringX = 320;
  page.editor.drawing.ringY = 175;
  page.editor.drawing.ringShown = true;
  redrawMap(page.editor);
  // The centre mark's circle off its cross lines.
  EXPECT_TRUE(colourNear(page, {327.07f, 175 - 7.07f * CircleAspect}, 15, 1));
  EXPECT_TRUE(colourNear(page, {312.93f, 175 + 7.07f * CircleAspect}, 15, 1));
}

TEST(MapDrawing, FrozenDisplayIsLeftAlone) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {{2, "F", {{150, 60}, {250, 60}}}});
  page.editor.state.screen.displayFrozen = true;
  page.editor.view.range = 2;
  redrawMap(page.editor);
  EXPECT_FLOAT_EQ(page.editor.view.range, 2);
  EXPECT_EQ(page.platform->display.visiblePage, 0);
}

// Screen position of a label anchor in this layout.
float lonAtX(float x) { return ViewLon - (x - 320) / (Ppd * 1.371429f); }
float latAtY(float y) { return ViewLat - (y - 175) / Ppd; }

TEST(MapDrawing, LabelsAreRightJustifiedOnTheirPoint) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {});
  page.addLabel("ABC", latAtY(200), lonAtX(400), Range);
  redrawMap(page.editor);
  // Row round(200 / 8) = 25, column round(400 / 8 - 3) = 47.
  EXPECT_EQ(page.row(25).substr(46), "ABC");
  EXPECT_TRUE(colourNear(page, {400, 200}, 14, 1));
}

struct LabelRow {
  const char* name;
  float x, y;
  float showRange;
  bool labelsOn;
  bool showAll;
  bool dot;
  int textRow;  // 0: no text
  int textColumn;
};

constexpr LabelRow LabelRows[] = {
    {"textFitsLeft", 80, 200, Range, true, false, true, 25, 2},
    {"tooNearLeftEdge", 70, 200, Range, true, false, true, 0, 0},
    {"textFitsBelowTop", 400, 17, Range, true, false, true, 2, 42},
    {"tooNearTop", 400, 6, Range, true, false, true, 0, 0},
    {"tooNearRightEdge", 633, 200, Range, true, false, true, 0, 0},
    {"rangeTooSmall", 400, 200, Range / 2, true, false, false, 0, 0},
    {"showAllIgnoresRange", 400, 200, Range / 2, true, true, true, 25, 42},
    {"labelsOff", 400, 200, Range, false, false, false, 0, 0},
};

TEST(MapDrawing, LabelTextOrDotOnly) {
  for (const LabelRow& row : LabelRows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(ViewLat, ViewLon, Ppd, Range, {});
    page.addLabel("LONGNAME", latAtY(row.y), lonAtX(row.x), row.showRange);
    page.editor.state.settings.labelsOn = row.labelsOn;
    if (row.showAll) page.editor.state.turn.lastCommand = "S";
    redrawMap(page.editor);
    EXPECT_EQ(colourNear(page, {row.x, row.y}, 14, 1), row.dot);
    for (int textRow = 1; textRow <= 43; ++textRow) {
      const std::size_t at = page.row(textRow).find("LONGNAME");
      if (textRow == row.textRow) {
        EXPECT_EQ(at, static_cast<std::size_t>(row.textColumn - 1));
      } else {
        EXPECT_EQ(at, std::string::npos) << "row " << textRow;
      }
    }
  }
}

TEST(MapDrawing, LockFrameAfterLabelsWhileLocked) {
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, Ppd, Range, {});
  page.editor.state.editLocked = true;
  redrawMap(page.editor);
  EXPECT_EQ(page.pixel(320, 349), 15);
  EXPECT_EQ(page.pixel(3, 100), 15);
  EXPECT_EQ(page.row(43),
            "*** EDIT IS LOCKED ON ***|    COMMANDS ARE:  ADD,  DELETE,  LOCKoff,  MOVE");
}

}  // namespace
