// What vikomap reads stays as it was: an output that is an input (by name, through a link or as
// a Shapefile's sidecar) is refused before anything is written, and `info` refuses a file larger
// than a map can be instead of reading it whole.
#include <fstream>
#include <functional>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// IN.MAP (the demo map) and in.geojson (a line inside its box) in every scratch directory.
void writeInputs(const fs::path& directory) {
  fs::copy_file(samplePath("DEMO.MAP"), directory / "IN.MAP");
  std::ofstream(directory / "in.geojson")
      << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
         "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[-76.3,39.0],[-76.1,38.9]]}}]}";
}

struct OverwriteCase {
  const char* name;
  std::function<void(const fs::path&)> prepare;  // more names in the directory
  std::vector<std::string> arguments;            // relative to the directory
  const char* input;                             // the input that must stay
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

class OutputIsAnInput : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(OutputIsAnInput, IsRefusedAndTheInputStays) {
  ScratchDirectory scratch;
  writeInputs(scratch.path());
  GetParam().prepare(scratch.path());
  const fs::path input = scratch.path() / GetParam().input;
  const std::string before = readFileBytes(input);
  const std::set<std::string> names = directoryNames(scratch.path());
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments)
    if (argument.find('.') != std::string::npos && argument.find(',') == std::string::npos)
      argument = (scratch.path() / argument).string();
  const VikomapRun run = runCommand(arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(" is the same file as the input "));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFileBytes(input), before);
  EXPECT_EQ(directoryNames(scratch.path()), names);
}

const auto nothing = [](const fs::path&) {};
const std::vector<std::string> Box = {"--centre", "38.94,-76.16", "--radius", "10"};
std::vector<std::string> import(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin() + 2, Box.begin(), Box.end());
  return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutputIsAnInput,
    ::testing::Values(
        OverwriteCase{"ImportOverItsSource", nothing,
                      import({"import", "in.geojson", "--out", "in.geojson"}), "in.geojson"},
        OverwriteCase{"ImportOverTheLikeMap", nothing,
                      {"import", "in.geojson", "--like", "IN.MAP", "--out", "IN.MAP"}, "IN.MAP"},
        OverwriteCase{"ImportThroughALink",
                      [](const fs::path& d) { fs::create_symlink("in.geojson", d / "OUT.MAP"); },
                      import({"import", "in.geojson", "--out", "OUT.MAP"}), "in.geojson"},
        OverwriteCase{"ExportOverItsMap", nothing,
                      {"export", "IN.MAP", "IN.MAP", "--format", "GeoJSON"}, "IN.MAP"},
        OverwriteCase{"ExportOverAHardLinkOfItsMap",
                      [](const fs::path& d) { fs::create_hard_link(d / "IN.MAP", d / "OUT.geojson"); },
                      {"export", "IN.MAP", "OUT.geojson"}, "IN.MAP"},
        OverwriteCase{"ExportWhoseSidecarIsItsMap",
                      [](const fs::path& d) { fs::create_hard_link(d / "IN.MAP", d / "OUT.dbf"); },
                      {"export", "IN.MAP", "OUT.shp"}, "IN.MAP"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Info, RefusesAFileLargerThanAMapCanBe) {
  ScratchDirectory scratch;
  const fs::path path = scratch.path() / "HUGE.MAP";
  {
    std::ofstream file(path, std::ios::binary);
    file << readFileBytes(samplePath("DEMO.MAP"));
    for (int k = 0; k < 600000; ++k) file << "1000,500\r\n";  // past 4 MiB of point lines
  }
  const VikomapRun run = runCommand({"info", path.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vikomap: " + path.string() + " is larger than a map file can be (4 MiB): not read\n");
}

}  // namespace
