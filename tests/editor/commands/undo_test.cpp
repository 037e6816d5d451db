// Ctrl-Z and Ctrl-Y through the main loop on the sample map: every kind of command that changes
// the map is undone to the map before it and redone to the map after it.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/commands/start_up.h"
#include "editor/core/map_drawing.h"
#include "map/map_codec.h"
#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/repeatable_random.h"

namespace {

using ::testing::HasSubstr;

// What an undo puts back: the map as it would be saved and the current point, Feature and label.
struct MapState {
  std::string bytes;
  int currentPoint = 0;
  int currentFeature = 0;
  int currentLabel = 0;
  bool operator==(const MapState&) const = default;
};

MapState stateOf(const Editor& editor) {
  return {encodeMap(editor.document, false), editor.state.selection.currentPoint,
          editor.state.selection.currentFeature, editor.state.selection.currentLabel};
}

std::string sample(const char* name) {
  return readFileBytes(std::filesystem::path(SAMPLES_DIR) / name);
}

// The sample map loaded and drawn, with the map to import from and a USGS category file beside it.
void loadDemo(EditorHarness& h) {
  h.writeFile("NEARBY.MAP", sample("NEARBY.MAP"));
  std::filesystem::create_directories(h.path("MAPS"));
  h.writeFile("MAPS/S01_RD.GRF", sample("MAPS/S01_RD.GRF"));
  h.useMap(sample("DEMO.MAP"));
  cursorToCentre(*h.editor);
}

// Runs keys through the loop until the script runs out.
void type(EditorHarness& h, const std::string& keys) {
  h.keys(keys);
  ASSERT_EQ(h.run(mainLoop), 3) << keys;
}

// The cursor on the sample's first label, so that the LABELS line picks it.
void putCursorOnFirstLabel(Editor& editor) {
  editor.cursor.cursorLat = editor.document.labelLat[1];
  editor.cursor.cursorLon = editor.document.labelLon[1];
}

struct CommandCase {
  const char* name;      // the step's name as row 41 tells it
  const char* setUp;     // keys before the command, not part of its step
  int setUpSteps;        // the steps they make
  std::string keys;      // the command
  bool onLabel = false;  // the cursor starts on the first label
};

const std::vector<CommandCase>& commandCases() {
  static const std::vector<CommandCase> cases = {
      {"Add point 3", "", 0, "<A-A>"},
      {"Move point 2", "<Right><Right>", 0, "EM"},
      {"Delete point 3", "+", 0, "ED"},
      {"Add point 3", "EL", 0, "A"},  // the edit lock's own keys
      {"New Feature 7", "<Left>", 0, "ENSHORE RD\n4\n"},
      {"Recolour Feature 2", "N", 0, "EC5\n"},
      {"Kill Feature 2", "N", 0, "EK"},
      {"Add label 4", "", 0, "LAHARBOR\n\n"},
      {"Move label 1", "LM<Right><Right><Right>", 0, "\n", true},
      {"New range of label 1", "", 0, "LN50\n", true},
      {"Kill label 1", "", 0, "LK", true},
      {"Import Features", "", 0, "TINEARBY\n\n"},
      {"Import labels", "", 0, "LINEARBY\n"},
      {"Join", "TINEARBY\n\n", 1, "TJ"},
      {"Clear single points", "TINEARBY\n\n", 1, "TC"},
      {"Scrunch", "TINEARBY\n\n", 1, "TS\n"},
      {"Trim", "CR20\n", 1, "TTY\n"},
      {"Map range", "", 0, "CR20\n"},
      {"Map centre", "<Right><Right><Down>", 0, "CC"},
      {"Origin and scale conversion", "", 0, "CO1800\n\n\n\n"},
      {"Reference marker", "", 0, "<S-F8>"},
      {"USGS load", "", 0, "<A-U>900\n39.5\n77\n\n\nrd\n\n" + noKeyPolls(8) + " "},
  };
  return cases;
}

TEST(Undo, EveryKindOfCommandIsUndoneToTheMapBeforeItAndRedoneToTheMapAfterIt) {
  for (const CommandCase& c : commandCases()) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    loadDemo(h);
    Editor& e = *h.editor;
    if (c.onLabel) putCursorOnFirstLabel(e);
    type(h, c.setUp);
    const MapState before = stateOf(e);
    type(h, c.keys);
    const MapState after = stateOf(e);
    ASSERT_NE(after.bytes, before.bytes) << "the command changed nothing";
    const int changes = e.state.modifiedCount;

    type(h, "<C-Z>" + h.textShot("undo.txt"));
    EXPECT_EQ(stateOf(e), before);
    EXPECT_EQ(e.state.modifiedCount, changes + 1);  // an undo is a change to save
    const std::vector<std::string> undone = h.textShotRows("undo.txt");
    ASSERT_EQ(undone.size(), 43u);
    EXPECT_EQ(undone[40], "Undone: " + std::string(c.name) + ".  " +
                              std::to_string(c.setUpSteps) + " more can be undone.");

    type(h, "<C-Y>" + h.textShot("redo.txt"));
    EXPECT_EQ(stateOf(e), after);
    EXPECT_EQ(h.textShotRows("redo.txt")[40],
              "Redone: " + std::string(c.name) + ".  0 more can be redone.");
  }
}

TEST(Undo, WithNothingToUndoOrRedoItSaysSoAndChangesNothing) {
  EditorHarness h;
  loadDemo(h);
  Editor& e = *h.editor;
  const MapState loaded = stateOf(e);
  type(h, "<C-Z>" + h.textShot("undo.txt") + "<C-Y>" + h.textShot("redo.txt"));
  EXPECT_EQ(h.textShotRows("undo.txt")[40], "Nothing to undo.");
  EXPECT_EQ(h.textShotRows("redo.txt")[40], "Nothing to redo.");
  EXPECT_EQ(stateOf(e), loaded);
  EXPECT_EQ(e.state.modifiedCount, 0);
  EXPECT_EQ(tonesOf(*h.platform, BeepFrequency), 2);

  // A new command after an undo drops what could have been redone.
  type(h, "<A-A><Right><A-A><C-Z><Right><Right><A-A><C-Y>" + h.textShot("dropped.txt"));
  EXPECT_EQ(h.textShotRows("dropped.txt")[40], "Nothing to redo.");
  EXPECT_EQ(e.history.undoable, 2);
}

// Random commands, with undos and redos among them, then Ctrl-Z until nothing is left: the map
// saved then is the file loaded, byte for byte.
TEST(Undo, RandomCommandsUndoneToTheStartSaveTheLoadedMap) {
  std::vector<std::string> pool = {"<Right><Right>", "<Down><Down><Down>", "+", "-", "N", "P",
                                   "<C-Z>", "<C-Y>", "<PgDn>", "<PgUp>"};
  for (const CommandCase& c : commandCases()) {
    if (std::string(c.name) != "USGS load") pool.push_back(c.keys);
  }
  const std::string loaded = sample("DEMO.MAP");
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    EditorHarness h;
    loadDemo(h);
    Editor& e = *h.editor;
    RepeatableRandom random{seed};
    std::string keys;
    for (int command = 0; command < 24; ++command) {
      keys += pool[static_cast<std::size_t>(random.below(static_cast<int>(pool.size())))];
    }
    putCursorOnFirstLabel(e);
    type(h, keys);
    EXPECT_GT(e.history.count, 3);
    const int undoable = e.history.undoable;
    type(h, std::string(static_cast<std::size_t>(undoable), '\x1a'));
    EXPECT_EQ(e.history.undoable, 0);
    type(h, "FSC:\\OUT.MAP\n");
    EXPECT_EQ(h.readFile("OUT.MAP"), loaded);
  }
}

TEST(Undo, AnUndoneMapStillAsksToBeSaved) {
  EditorHarness h;
  loadDemo(h);
  type(h, "<A-A><C-Z>");
  EXPECT_EQ(h.editor->history.count, 1);
  // The undo counts as a change: quitting asks to save; N leaves the map as it is.
  h.keys("Q\n" + h.textShot("quit.txt") + "N");
  EXPECT_EQ(h.run(mainLoop), 0);
  EXPECT_THAT(h.textShotRows("quit.txt")[42], HasSubstr("MAP HAS BEEN MODIFIED 2TIMES"));
}

TEST(Undo, FilesLoadEmptiesTheHistory) {
  EditorHarness h;
  h.writeFile("DEMO.MAP", sample("DEMO.MAP"));
  h.keys(" DEMO\n<A-A>FLDEMO\n<C-Z>" + h.textShot("loaded.txt"));
  EXPECT_EQ(h.run(startEditor), 3);
  EXPECT_EQ(h.editor->history.count, 0);
  EXPECT_EQ(h.textShotRows("loaded.txt")[40], "Nothing to undo.");
}

}  // namespace
