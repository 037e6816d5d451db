// Cursor moves by arrows, digit keys and clicks leave the map page as a full redraw with the
// cursor in its new place would draw it: the sprite comes off without a trace and the rows it
// rewrites keep no characters of the old values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/map_drawing.h"
#include "editor/core/map_page_fixture.h"

namespace {

// View centre on the equator at 80 W, 100 pixels per degree, range 100: map pixel (X, Y) lies at
// screen ((X - 100) x 1.371429 + 320, Y + 75). The map centre and its range box are off the page.
constexpr float ViewLat = 0;
constexpr float ViewLon = 80;

struct MoveCase {
  const char* name;
  const char* script;      // the moves, in key-script form
  float startX, startY;    // the cursor's page pixel before them
  bool track;              // GPS positions drawn over the map
  int currentPoint;        // the slot the ring is on
};

// Feature 1 runs across y 135 from x 389 to 526, feature 2 is a diagonal through the page
// centre, feature 3 a single point at (457, 255) away from every line.
const std::vector<FeatureRows> Features = {
    {2, "Road", {{150, 60}, {200, 60}, {250, 60}}},
    {12, "Diagonal", {{20, 40}, {100, 100}, {180, 160}}},
    {4, "Spot", {{200, 180}}},
};

constexpr MoveCase MoveCases[] = {
    {"arrows", "<Right><Right><Up><Left><Down><Down>", 300, 200, false, 2},
    {"digits", "6848222", 250, 220, false, 2},
    {"clicks", "<Click:420,230><Click:250,110><Click:600,300>", 320, 175, false, 2},
    {"acrossTheLines", "<Up><Up><Up><Right><Right>", 320, 180, false, 2},
    {"overTheRing", "<Click:385,133><Right><Right><Down><Click:392,137>", 380, 150, false, 2},
    {"leftEdgeWithoutSprite", "<Click:3,200><Right><Right><Click:2,150>", 20, 200, false, 2},
    {"rightAndBottomEdges", "<Click:637,200><Left><Click:400,330><Up><Click:400,345>", 630, 200,
     false, 2},
    {"besideTheTrack", "<Right><Right><Click:500,280><Up>", 450, 280, true, 2},
    {"redRingTurnsWhite", "<F1><Right><F1><Click:480,250>", 300, 250, false, 10},
};

// A full redraw erases row 43's frame in black after writing row 42, which cuts the bottom of
// row 42's glyphs at y 334; the readout a move writes keeps them whole.
bool rewrittenGlyphBottom(int pixel) {
  constexpr int CutRow = 42 * CellSize - 2, ReadoutEnd = 28 * CellSize;
  return pixel / ScreenWidth == CutRow && pixel % ScreenWidth < ReadoutEnd;
}

class CursorMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoves, LeaveThePageAFullRedrawWouldDraw) {
  const MoveCase& move = GetParam();
  MapPageFixture page;
  page.setMap(ViewLat, ViewLon, 100, 100, Features);
  Editor& editor = page.editor;
  if (move.track) {
    TrackStore& track = editor.overlays.track;
    // Positions along y 300, clear of the sprite's path above them.
    for (int i = 1; i <= 5; ++i) {
      track.trackLat[i] = ViewLat - 125.0f / 100;
      track.trackLon[i] = ViewLon - (static_cast<float>(i) * 30 + 100) / (100 * 1.371429f);
    }
    track.trackCount = 5;
    track.trackLoaded = true;
  }
  editor.state.selection.currentPoint = move.currentPoint;
  editor.state.selection.currentFeature = move.currentPoint == 10 ? 3 : 1;
  editor.cursor.cursorLon = ViewLon - (move.startX - 320) / (100 * 1.371429f);
  editor.cursor.cursorLat = ViewLat - (move.startY - 175) / 100;
  redrawMap(editor);

  std::string error;
  ASSERT_TRUE(loadKeyScript(*page.platform, move.script, error)) << error;
  const KeyScript& script = page.platform->keyboard.script;
  for (int turn = 0; turn < 100 && script.next < script.steps.size(); ++turn) {
    mainLoopTurn(editor);
  }
  ASSERT_EQ(script.next, script.steps.size());
  const Page moved = page.platform->display.pages[1];
  const Cursor cursorAfter = editor.cursor;

  redrawMap(editor);
  const Page& redrawn = page.platform->display.pages[1];
  EXPECT_FLOAT_EQ(editor.cursor.cursorLon, cursorAfter.cursorLon);
  EXPECT_EQ(std::string(moved.cells.begin(), moved.cells.end()),
            std::string(redrawn.cells.begin(), redrawn.cells.end()));
  int differing = 0, firstAt = -1;
  for (std::size_t i = 0; i < moved.pixels.size(); ++i) {
    if (moved.pixels[i] == redrawn.pixels[i] || rewrittenGlyphBottom(static_cast<int>(i))) continue;
    if (differing++ == 0) firstAt = static_cast<int>(i);
  }
  EXPECT_EQ(differing, 0) << "first at x " << firstAt % ScreenWidth << ", y "
                          << firstAt / ScreenWidth;
}

INSTANTIATE_TEST_SUITE_P(MapPage, CursorMoves, testing::ValuesIn(MoveCases),
                         [](const testing::TestParamInfo<MoveCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
