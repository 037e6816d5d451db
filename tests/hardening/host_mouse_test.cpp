// The host mouse through key scripts: a click moves the cursor as arrow keys move it there, a
// wheel turn zooms as PgDn or PgUp, a click on a menu item types its letter; a serial mouse or
// tablet set up leaves the host mouse unheard.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "editor/commands/main_loop.h"
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"
#include "platform/key_script.h"
#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

namespace fs = std::filesystem;

// Two scripts that should leave the same map: one moves by keys, the other by the host mouse.
// Both load the demo map first, add a point at the cursor (Alt-A) and save it as OUT.MAP.
struct SameAsKeys {
  const char* name;
  const char* byKeys;
  const char* byMouse;
};

void PrintTo(const SameAsKeys& row, std::ostream* out) { *out << row.name; }

class HostMouseMoves : public ::testing::TestWithParam<SameAsKeys> {};

TEST_P(HostMouseMoves, DoesWhatTheKeysDo) {
  const auto savedAfter = [](const char* moves) {
    ScratchDirectory dir;
    dir.copySample("DEMO.MAP");
    const VeldorRun result =
        runVeldor(dir.path(), std::string(" DEMO\n") + moves + "<A-A>FSC:\\OUT.MAP\nQ\n");
    EXPECT_EQ(result.status, 0) << result.errorOutput;
    return readFileBytes(dir.path() / "OUT.MAP");
  };
  const std::string byKeys = savedAfter(GetParam().byKeys);
  ASSERT_FALSE(byKeys.empty());
  EXPECT_NE(byKeys, readFileBytes(fs::path(SAMPLES_DIR) / "DEMO.MAP"));
  EXPECT_EQ(byKeys, savedAfter(GetParam().byMouse));
}

// Five Up presses move the cursor 20 page pixels up from the centre (320, 175), a distance on
// the map that depends on the zoom; "Add" is the first item of the EDIT menu line, on the last
// text row at columns 13 to 15.
INSTANTIATE_TEST_SUITE_P(
    Moves, HostMouseMoves,
    ::testing::Values(SameAsKeys{"ClickMovesTheCursor", "<Up><Up><Up><Up><Up>", "<Click:320,155>"},
                      SameAsKeys{"WheelAwayZoomsIn", "<PgDn><PgDn><Up><Up><Up><Up><Up>",
                                 "<Wheel:2><Up><Up><Up><Up><Up>"},
                      SameAsKeys{"WheelTowardsZoomsOut", "<PgUp><Up><Up><Up><Up><Up>",
                                 "<Wheel:-1><Up><Up><Up><Up><Up>"},
                      SameAsKeys{"ClickOnAMenuItemTypesItsLetter", "<Up><Up>EA",
                                 "<Up><Up>E<Click:100,340>"}),
    [](const ::testing::TestParamInfo<SameAsKeys>& row) { return row.param.name; });

// A map page drawn from the small map, ready for the host mouse.
void drawSmallMap(EditorHarness& h) {
  h.useMap(SmallMap);
  h.editor->state.screen.screenMode = ScreenMode::map;
  redrawMap(*h.editor);
}

TEST(HostMouse, IsIgnoredWhileASerialPointingDeviceIsSetUp) {
  struct Row {
    const char* name;
    bool serialMouse;
    bool tablet;
    bool moves;
  };
  const Row rows[] = {{"no device", false, false, true},
                      {"serial mouse", true, false, false},
                      {"tablet", false, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditorHarness h;
    drawSmallMap(h);
    Editor& editor = *h.editor;
    editor.state.devices.mouseOpen = row.serialMouse;
    editor.state.devices.digitizerOpen = row.tablet;
    const float latitude = editor.cursor.cursorLat;
    const Viewport view = editor.view;
    h.keys("<Click:320,100>");
    h.run(mainLoopTurn);
    EXPECT_EQ(editor.cursor.cursorLat != latitude, row.moves);
    h.keys("<Drag:10,10,50,50>");
    h.run(mainLoopTurn);
    EXPECT_EQ(editor.view.centreLat != view.centreLat, row.moves);
    h.keys("<Wheel:1@100,100>");
    h.run(mainLoopTurn);
    EXPECT_EQ(editor.view.range != view.range, row.moves);
  }
}

void runScript(EditorHarness& h, const char* script) {
  h.keys(script);
  while (h.keysLeft() > 0) ASSERT_EQ(h.run(mainLoopTurn), -1);
}

void expectShownAt(const Editor& editor, LatLon place, float x, float y) {
  const ScreenPoint shown = lonLatToScreen(editor, place.lon, place.lat);
  EXPECT_NEAR(shown.x, x, 0.05f);
  EXPECT_NEAR(shown.y, y, 0.05f);
}

// The place under the pointer stays under it through the zoom, and the Cursor moves there; a
// wheel without a place turns where the last click or drag left the pointer.
TEST(HostMouse, WheelZoomsAboutThePlaceUnderThePointer) {
  struct Row {
    const char* script;
    float x, y;  // the pointer
    float rangeFactor;
  } rows[] = {{"<Wheel:1@500,80>", 500, 80, 0.5f},
              {"<Wheel:-2@100,300>", 100, 300, 4},
              {"<Click:200,90><Wheel:1>", 200, 90, 0.5f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    EditorHarness h;
    drawSmallMap(h);
    Editor& editor = *h.editor;
    const float range = editor.view.range;
    LatLon place;
    ASSERT_TRUE(screenToLonLat(editor, row.x, row.y, place));
    runScript(h, row.script);
    EXPECT_EQ(editor.view.range, range * row.rangeFactor);
    expectShownAt(editor, place, row.x, row.y);
    EXPECT_NEAR(editor.cursor.cursorLon, place.lon, 1e-5f);
    EXPECT_NEAR(editor.cursor.cursorLat, place.lat, 1e-5f);
  }
}

// The place under the drag's start is drawn under its end; the Cursor keeps its place on the
// map. A frozen picture (a CD overlay on screen) does not move.
TEST(HostMouse, DragMovesTheMapWithThePointer) {
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "drawn");
    EditorHarness h;
    drawSmallMap(h);
    Editor& editor = *h.editor;
    editor.state.screen.displayFrozen = frozen;
    const Cursor cursor = editor.cursor;
    const Viewport view = editor.view;
    LatLon place;
    ASSERT_TRUE(screenToLonLat(editor, 300, 200, place));
    runScript(h, "<Drag:300,200,340,150>");
    if (frozen) {
      expectShownAt(editor, place, 300, 200);
    } else {
      expectShownAt(editor, place, 340, 150);
    }
    EXPECT_EQ(editor.view.range, view.range);
    EXPECT_EQ(editor.cursor.cursorLon, cursor.cursorLon);
    EXPECT_EQ(editor.cursor.cursorLat, cursor.cursorLat);
  }
}

TEST(HostMouse, ScriptTokensKeepToThePage) {
  struct Row {
    const char* token;
    bool taken;
  };
  const Row rows[] = {{"<Click:0,0>", true},    {"<Click:639,349>", true}, {"<Click:640,0>", false},
                      {"<Click:0,350>", false}, {"<Click:-1,5>", false},   {"<Click:5>", false},
                      {"<Wheel:3>", true},      {"<Wheel:-2>", true},      {"<Wheel:0>", false},
                      {"<Wheel:x>", false},     {"<Wheel:1@639,349>", true},
                      {"<Wheel:1@640,0>", false}, {"<Wheel:1@5>", false},
                      {"<Wheel:@5,5>", false},    {"<Drag:0,0,639,349>", true},
                      {"<Drag:1,2,3>", false},    {"<Drag:1,2,3,350>", false},
                      {"<Drag:1,2,3,4,5>", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    KeyScript script;
    std::string error;
    EXPECT_EQ(parseKeyScript(row.token, script, error), row.taken) << error;
  }
}

}  // namespace
