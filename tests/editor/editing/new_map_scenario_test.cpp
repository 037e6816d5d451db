// A new map made through the real program: set-up, two Features drawn with the cursor keys, a
// label, saved, loaded again and saved once more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "support/veldor_run.h"

namespace {

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
  std::string pattern = (std::filesystem::temp_directory_path() / "veldor_new_map_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path directory = pattern;

  const VeldorRun run = runVeldor(directory, Script);
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  const std::string expected = readBytes(std::filesystem::path(FIXTURE_DIR) / "editing" /
                                         "new_map_two_features.map");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(readBytes(directory / "NEWMAP.MAP"), expected);
  EXPECT_EQ(readBytes(directory / "AGAIN.MAP"), expected);
  std::filesystem::remove_all(directory);
}

}  // namespace
