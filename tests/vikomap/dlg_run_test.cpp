// vikomap dlg: the converter's pipeline from options writes the same map files as vorlane asked
// the same questions; its refusals write nothing.
#include <cstdlib>
#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

// One grid choice for both programs: `mapsKey` is typed to vorlane as a key and also given to
// vikomap as the value of --maps, so the two cannot drift apart.
struct GridCase {
  const char* name;
  const char* mapsKey;           // vorlane's answer to the map-count question
  std::vector<const char*> maps; // the map files both write
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class DlgLikeVorlane : public ::testing::TestWithParam<GridCase> {};

TEST_P(DlgLikeVorlane, WritesTheSameMapFiles) {
  ScratchDirectory scratch;
  // Drive C is the scratch directory in the run below, so vorlane's default path c:\dlg leads to
  // this copy and the directory must have this name.
  std::filesystem::create_directories(scratch.path() / "dlg");
  for (const char* quad : {"CORVALN.DLG", "CORVALS.DLG", "ASHBYE.DLG"})
    std::filesystem::copy_file(samplePath("dlg") / quad, scratch.path() / "dlg" / quad);
  {
    // Default path c:\dlg, CD records, name corvale, 39 30 N, 76 30 W, radius 5; any keys after.
    std::ofstream keys(scratch.path() / "keys.txt", std::ios::binary);
    // The answers must come in the order of the questions. The "n" and the map count are single
    // keys without a line break; the name, the position and the radius each end with one.
    keys << "\nncorvale\n39,30\n76,30\n5\n" << GetParam().mapsKey << "xx";
  }
  const std::string command = "cd '" + scratch.path().string() + "' && '" VORLANE_BINARY
                              "' --headless --keys keys.txt --drive C=. > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // Vorlane has written its maps into the scratch directory itself. The second set has the same
  // file names, so it needs a directory of its own.
  const auto mine = scratch.path() / "mine";
  std::filesystem::create_directory(mine);
  // The same place as in the key script: 39:30 is 39 degrees 30 minutes, and west is written here
  // with a minus sign where vorlane was given 76,30.
  const VikomapRun run =
      runCommand({"dlg", (scratch.path() / "dlg").string(), "--centre", "39:30,-76:30", "--radius",
                  "5", "--maps", GetParam().mapsKey, "--out", (mine / "corvale").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* map : GetParam().maps) {
    EXPECT_THAT(run.out, HasSubstr("wrote " + (mine / map).string() + "\n"));
    const std::string expected = readFileBytes(scratch.path() / map);
    // A missing file reads as an empty string, so without this check two missing maps would
    // compare as equal.
    ASSERT_FALSE(expected.empty()) << map;
    EXPECT_EQ(readFileBytes(mine / map), expected) << map;
  }
}

// With four maps the file names keep six letters of the name before the two-letter tag: corvale
// and nw give corvalnw.
INSTANTIATE_TEST_SUITE_P(
    Grids, DlgLikeVorlane,
    ::testing::Values(GridCase{"OneMap", "1", {"corvale.map", "corvale.dat"}},
                      GridCase{"FourMaps", "4",
                               {"corvalnw.map", "corvalne.map", "corvalsw.map", "corvalse.map"}}),
    [](const auto& row) { return std::string(row.param.name); });

struct DlgRefusal {
  const char* name;
  std::vector<std::string> arguments;  // after "dlg"; OUT is a name in the scratch directory
  const char* error;
};

void PrintTo(const DlgRefusal& c, std::ostream* out) { *out << c.name; }

class DlgRefuses : public ::testing::TestWithParam<DlgRefusal> {};

TEST_P(DlgRefuses, WithOneLineAndWritesNothing) {
  ScratchDirectory scratch;
  std::vector<std::string> arguments = {"dlg"};
  // The scratch path does not exist yet when the table of cases is built, so the cases hold
  // placeholder words that are exchanged here, inside the running test.
  for (const std::string& argument :
       substituted(GetParam().arguments, {{"OUT", (scratch.path() / "corvale").string()},
                                          {"DLG", samplePath("dlg").string()}}))
    arguments.push_back(argument);
  expectRefusal(arguments, GetParam().error, scratch.path());
}

// Both small radii are refused, but with different messages: 0 is a bad option value, while .01 is
// a number above zero that does not fit the map file.
INSTANTIATE_TEST_SUITE_P(
    BadInput, DlgRefuses,
    ::testing::Values(
        DlgRefusal{"NoData", {"DLG", "--centre", "45,-100", "--radius", "5", "--out", "OUT"},
                   "no data within the map box"},
        DlgRefusal{"NoDirectory",
                   {"/nonexistent", "--centre", "39.5,-76.5", "--radius", "5", "--out", "OUT"},
                   "no DLG directory /nonexistent"},
        DlgRefusal{"RadiusZero", {"DLG", "--centre", "39.5,-76.5", "--radius", "0", "--out", "OUT"},
                   "bad --radius \"0\""},
        DlgRefusal{"RadiusTooSmall",
                   {"DLG", "--centre", "39.5,-76.5", "--radius", ".01", "--out", "OUT"},
                   "the radius does not fit the map file"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
