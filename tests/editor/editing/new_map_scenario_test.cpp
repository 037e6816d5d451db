// A new map made through the real program: set-up, two Features drawn with the cursor keys, a
// label, saved, loaded again and saved once more.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

using ::testing::HasSubstr;

// Origin 39.5 N 77 W at 900 pixels per degree puts the cursor on map pixel (756, 500); each arrow
// key moves it 4 screen pixels, 11.52 map pixels at range 32. The label keeps its lower case.
constexpr const char* Script =
    " NEW\n39.5\n77\n900\n "
    "ENroad\n4\n<Right><Right><Right><A-A><Down><Down><A-A>"
    "ENCreek\n11\n<Up><Up><Up><Left><A-A><Left><A-A>"
    "LATowson\n\n"
    "FSC:\\NEWMAP.MAP\n"
    "FLC:\\NEWMAP.MAP\n"
    "FSC:\\AGAIN.MAP\n"
    "Q\n";

TEST(NewMapScenario, DrawnMapSavesAndReloadsByteForByte) {
  const ScratchDirectory scratch;
  const std::filesystem::path directory = scratch.path();

  const VeldorRun run = runVeldor(directory, Script);
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  const std::string expected = readFileBytes(std::filesystem::path(FIXTURE_DIR) / "editing" /
                                         "new_map_two_features.map");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(readFileBytes(directory / "NEWMAP.MAP"), expected);
  EXPECT_EQ(readFileBytes(directory / "AGAIN.MAP"), expected);
}

// The label is picked 2 arrow steps away (inside range / 1000 degrees), the cursor snaps back onto
// it, and the Enter after two more steps places it there.
TEST(NewMapScenario, PendingEnterPlacesTheMovedLabel) {
  const ScratchDirectory scratch;
  const std::filesystem::path directory = scratch.path();
  const VeldorRun run = runVeldor(directory,
                                  " NEW\n39.5\n77\n900\n LAMark\n\n<Right><Right>"
                                  "LM<Right><Right>\nFSC:\\MOVED.MAP\nQ\n");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  const std::string bytes = readFileBytes(directory / "MOVED.MAP");
  EXPECT_THAT(bytes, HasSubstr("0,Labels begin here\r\nMark,38.9444,76.1344,32\r\n"));
}

}  // namespace
