/*
 * Checks the arithmetic behind the map view: conversions between degrees, map pixels and screen
 * pixels, the limits on the range, and the moves that tie view and cursor together. Each test
 * fills a page with setMap and works on its Editor; the conversion and clamp tests redraw before
 * they read the view. Longitude counts westward, so a smaller one has a larger map X, and map Y
 * grows as the latitude falls. The view centre lands on screen pixel (320, 175).
 */
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "editor/core/map_page_fixture.h"

namespace {

// View centre one degree east and south of the origin, 100 pixels per degree, range 64: the view
// centre is map pixel (100, 100), 1.5625 screen pixels per map pixel vertically.
struct TransformRow {
  const char* name;
  float latitude;
  // Horizontal stretch relative to the vertical scale; it follows the cosine of the latitude, so
  // at 60 degrees it is half the equator's 1.371429.
  float lonFactor;
  // At the equator 320 + 100 * 1.5625 * 1.371429 = 534.2858.
  float screenXOf200;  // screen x of map X 200 (100 map pixels east of the centre)
  float screenXOf70;   // screen x of map X 70 (30 west)
};

constexpr TransformRow TransformRows[] = {
    {"equator", 0, 1.371429f, 534.2858f, 255.7143f},
    {"latitude43.2", 43.2f, 0.9997314f, 476.2080f, 273.1376f},
    {"latitude60", 60, 0.6857193f, 427.1436f, 287.8569f},
};

TEST(Viewport, TransformsAndTheirInverseOnViews) {
  for (const TransformRow& row : TransformRows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(row.latitude, 80, 100, 64, {{3, "A", {{150, 150}, {160, 150}}}});
    Editor& editor = page.editor;
    redrawMap(editor);
    EXPECT_FLOAT_EQ(editor.view.range, 64);
    EXPECT_NEAR(editor.view.lonFactor, row.lonFactor, 1e-5);
    EXPECT_NEAR(editor.view.centreX, 100, 1e-3);
    EXPECT_NEAR(editor.view.centreY, 100, 1e-3);

    const ScreenPoint centre = mapToScreen(editor, 100, 100);
    EXPECT_NEAR(centre.x, 320, 1e-3);
    EXPECT_NEAR(centre.y, 175, 1e-3);
    const ScreenPoint east = mapToScreen(editor, 200, 150);
    EXPECT_NEAR(east.x, row.screenXOf200, 2e-3);
    // Latitude does not enter the vertical scale, so one value serves all rows: 175 + 50 * 1.5625
    // = 253.125.
    EXPECT_NEAR(east.y, 253.125f, 1e-3);
    EXPECT_NEAR(mapToScreen(editor, 70, 100).x, row.screenXOf70, 2e-3);

    // The same place in degrees lands on the same screen pixel.
    const ScreenPoint byDegrees = lonLatToScreen(editor, 79, row.latitude - 0.5f);
    EXPECT_NEAR(byDegrees.x, east.x, 2e-3);
    EXPECT_NEAR(byDegrees.y, east.y, 2e-3);

    // Back to map pixels, rounding to the nearest one.
    for (const auto& [x, y] : {std::pair{200, 150}, std::pair{70, 100}, std::pair{-5, 1023}}) {
      const ScreenPoint at = mapToScreen(editor, static_cast<float>(x), static_cast<float>(y));
      // The 0.3 pixel shift is at most 0.28 of a map pixel (horizontally at latitude 60), under
      // the half that would change the result.
      const MapPixel back = screenToMapRoundHalfUp(editor, at.x + 0.3f, at.y - 0.3f);
      EXPECT_EQ(back.x, x);
      EXPECT_EQ(back.y, y);
    }
    const LatLon place = mapPixelToDegrees(editor, 200, 150);
    EXPECT_NEAR(place.lon, 79, 1e-4);
    EXPECT_NEAR(place.lat, row.latitude - 0.5f, 1e-4);
  }
}

TEST(Viewport, ScreenToMapSaturatesFarOffPositions) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {});
  redrawMap(page.editor);
  // Both quotients are hundreds of millions of map pixels, so they must stop at the ends of the
  // signed 16-bit range instead of wrapping.
  const MapPixel far = screenToMapRoundHalfUp(page.editor, 1e9f, -1e9f);
  EXPECT_EQ(far.x, 32767);
  EXPECT_EQ(far.y, -32768);
}

// Screen points on a half map pixel (1.5625 screen pixels per map pixel, centre Y 100): the
// readout rounds the half up, a point to be stored rounds it to the even pixel.
TEST(Viewport, ScreenToMapRoundsHalvesUpOrToEven) {
  MapPageFixture page;
  page.setMap(0, 80, 100, 64, {});
  redrawMap(page.editor);
  for (const auto& [screenY, mapY, upY, evenY] :
       {std::tuple{175.78125f, 100.5f, 101, 100}, std::tuple{177.34375f, 101.5f, 102, 102},
        std::tuple{174.21875f, 99.5f, 100, 100}}) {
    SCOPED_TRACE(mapY);
    EXPECT_EQ(screenToMapRoundHalfUp(page.editor, 320, screenY).y, upY);
    const MapPosition even = screenToMapRoundHalfEven(page.editor, 320, screenY);
    EXPECT_EQ(even.y, static_cast<float>(evenY));
    EXPECT_EQ(even.x, 100);
  }
}

struct ClampRow {
  const char* name;
  float pixelsPerDegree;
  float range;
  float expected;
};

// A range too small for the scale is doubled, here 2, 4, 8, and 8192 is the ceiling. Zero or
// negative ranges go straight to that ceiling, while a negative scale leaves the range alone.
constexpr ClampRow ClampRows[] = {
    {"doubledUntilFivePixelsFit", 64, 2, 8},
    {"exactlyFitting", 64, 8, 8},
    {"widestStays", 64, 8192, 8192},
    {"aboveWidestCut", 64, 16384, 8192},
    {"tinyScaleStopsAtWidest", 0.01f, 2, 8192},
    {"zeroRange", 100, 0, 8192},
    {"negativeRange", 100, -4, 8192},
    {"zeroScale", 0, 2, 8192},
    {"negativeScale", -5, 2, 2},
};

TEST(Viewport, RedrawClampsTheRange) {
  for (const ClampRow& row : ClampRows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    page.setMap(40, 80, row.pixelsPerDegree, row.range, {{3, "A", {{10, 10}, {20, 20}}}});
    redrawMap(page.editor);
    EXPECT_FLOAT_EQ(page.editor.view.range, row.expected);
    // The scale must follow the clamped range, not the one asked for: a range of 8 gives 1250
    // screen pixels per degree.
    EXPECT_FLOAT_EQ(page.editor.view.screenPerDegree, 10000 / row.expected);
  }
}

TEST(Viewport, ViewForMapTakesThePowerOfTwoBelowTheMapRange) {
  struct Row {
    const char* name;
    float mapRange;
    float expected;
  };
  constexpr Row rows[] = {
      {"newMapAt240", 125, 64}, {"exactPower", 64, 64}, {"belowOne", 0.75f, 0.5f},
      {"zero", 0, 8192},        {"negative", -3, 8192},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapPageFixture page;
    // The starting range of 1 and centre of 40, 80 differ from what the rows expect, so values
    // left unchanged would fail.
    page.setMap(40, 80, 240, 1, {});
    MapHeader& header = page.editor.document.header;
    header.mapRange = row.mapRange;
    header.mapCentreLat = 39.5f;
    header.mapCentreLon = 77.25f;
    setViewForMap(page.editor);
    EXPECT_FLOAT_EQ(page.editor.view.range, row.expected);
    EXPECT_FLOAT_EQ(page.editor.view.centreLat, 39.5f);
    EXPECT_FLOAT_EQ(page.editor.cursor.cursorLon, 77.25f);
  }
}

TEST(Viewport, CentringMovesViewOrCursor) {
  MapPageFixture page;
  page.setMap(40, 80, 100, 64, {{3, "A", {{10, 10}, {20, 20}}}});
  Editor& editor = page.editor;
  editor.cursor.cursorLat = 40.5f;
  editor.cursor.cursorLon = 79.5f;
  centreOnCursor(editor);
  EXPECT_FLOAT_EQ(editor.view.centreLat, 40.5f);
  EXPECT_FLOAT_EQ(editor.view.centreLon, 79.5f);
  // The origin is at longitude 81, so (81 - 79.5) * 100 = 150.
  EXPECT_NEAR(editor.view.centreX, 150, 1e-3);

  // Only the degrees are set here; centreX still holds 150 until cursorToCentre works it out
  // again, which the final check of 0 proves.
  editor.view.centreLat = 41;
  editor.view.centreLon = 81;
  cursorToCentre(editor);
  EXPECT_FLOAT_EQ(editor.cursor.cursorLat, 41);
  EXPECT_FLOAT_EQ(editor.cursor.cursorLon, 81);
  EXPECT_NEAR(editor.view.centreX, 0, 1e-3);
}

}  // namespace
