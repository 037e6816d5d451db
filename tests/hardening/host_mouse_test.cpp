// The host mouse through key scripts: a click moves the cursor as arrow keys move it there, a
// wheel turn zooms as PgDn or PgUp, a click on a menu item types its letter; a serial mouse or
// tablet set up leaves the host mouse unheard.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "editor/commands/main_loop.h"
#include "editor/core/map_drawing.h"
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
    h.useMap(SmallMap);
    Editor& editor = *h.editor;
    editor.state.screenMode = ScreenMode::map;
    redrawMap(editor);
    editor.state.mouseOpen = row.serialMouse;
    editor.state.digitizerOpen = row.tablet;
    const float latitude = editor.cursor.cursorLat;
    h.keys("<Click:320,100>");
    h.run(mainLoopTurn);
    EXPECT_EQ(editor.cursor.cursorLat != latitude, row.moves);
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
                      {"<Wheel:x>", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    KeyScript script;
    std::string error;
    EXPECT_EQ(parseKeyScript(row.token, script, error), row.taken) << error;
  }
}

}  // namespace
