// vikomap info: what it reports about the sample maps and a map past VIKO's limits, and its
// refusals.
#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/scratch_directory.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

// Runs the info command and compares its status, output and error text with fixed expectations.
// Sample maps are found through samplePath, while the oversized map and the bad inputs are first
// written to a scratch directory whose path is then passed on. Each row of a parameterised suite
// carries its input and expected text, and its name serves both as test name and as failure print.
// Status 0 goes with a report, 1 with an unusable file and 2 with a missing argument.
struct InfoCase {
  const char* name;
  const char* sample;
  std::vector<std::string> lines;
};

void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.name; }

class InfoOfSample : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoOfSample, ReportsHeaderCountsExtentAndLimits) {
  const VikomapRun run = runCommand({"info", samplePath(GetParam().sample).string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The added newline pins the end of the value: "labels          3" would otherwise also be found
  // in a line that ends in 30. The order of the lines is not checked.
  for (const std::string& line : GetParam().lines) EXPECT_THAT(run.out, HasSubstr(line + "\n"));
}

// The figures hang together: the centre is 39.5 - 500/900 = 38.94444 and 77 - 756/900 = 76.16, the
// range is 30000/900 = 33.33333, and 33 points plus one slot for each of 6 features plus one more
// make 40 slots.
const std::vector<std::string> DemoFacts = {
    "origin          39.5 N, 77 W",
    "pixels/degree   900",
    "centre          38.94444 N, 76.16 W",
    "range           33.33333 miles",
    "comment 3       Pixels per degree",
    "points          40 slots (33 points in 6 features)",
    "labels          3",
    "extent          38.43333 N to 39.43333 N, 76.86667 W to 75.77778 W",
    "VIKO limits     within (at most 3000 points and 199 labels)"};

std::vector<std::string> with(std::vector<std::string> lines, const std::string& more) {
  lines.push_back(more);
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, InfoOfSample,
    ::testing::Values(InfoCase{"Ascii", "DEMO.MAP", with(DemoFacts, "encoding        ASCII")},
                      InfoCase{"Compressed", "DEMOC.MAP",
                               with(DemoFacts, "encoding        COMPRESSED")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Info, SaysWhenAMapIsPastVikosLimits) {
  ScratchDirectory scratch;
  MapDocument document;
  clearDocument(document);
  document.header.pixelsPerDegree = 900;
  document.header.originLat = 39.5f;
  document.header.originLon = 77;
  document.pointCount = 1;
  document.featureNameCount = 1;
  document.featureNames[1] = "Labels begin here";
  addNewFeature(document, 4, "long", 1, 1);
  // The loop ends only because each insertion raises pointCount; it stops at 3001, the first count
  // above the limit of 3000. The 200 labels below are likewise one more than allowed.
  for (int k = 2; document.pointCount < 3001; ++k) insertSlotAfter(document, document.pointCount - 1, k, k);
  document.labelCount = 200;
  for (int k = 1; k <= 200; ++k) {
    document.labelText[k] = "L" + std::to_string(k);
    document.labelLat[k] = 39;
    document.labelLon[k] = 76.5f;
    document.labelShowRange[k] = 8;
  }
  const auto path = scratch.path() / "BIG.MAP";
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the command opens it.
  std::ofstream(path, std::ios::binary) << encodeMap(document, false);
  const VikomapRun run = runCommand({"info", path.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("VIKO limits     EXCEEDED (3001 points > 3000, 200 labels > 199)\n"));
}

struct RefusalCase {
  const char* name;
  const char* fileText;  // nullptr: no such file
  const char* error;     // FILE stands for the file's path
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class InfoRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InfoRefuses, WithOneLineAndStatusOne) {
  ScratchDirectory scratch;
  const auto path = scratch.path() / "INPUT.MAP";
  // A null text leaves the path without a file, whereas an empty string still creates a file of no
  // bytes; the two give different errors.
  if (GetParam().fileText != nullptr) std::ofstream(path, std::ios::binary) << GetParam().fileText;
  const VikomapRun run = runCommand({"info", path.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  std::string expected = GetParam().error;
  // Each row's error must contain FILE: if find came back with npos, replace would throw. The
  // search respects case, so "map file" in the message is not hit.
  expected.replace(expected.find("FILE"), 4, path.string());
  EXPECT_EQ(run.err, "vikomap: " + expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, InfoRefuses,
    ::testing::Values(
        RefusalCase{"Missing", nullptr, "cannot open FILE"},
        RefusalCase{"PlainText", "Notes on the quads.\nNot a map.\n",
                    "FILE is not a map file (no pixels per degree on its third line)"},
        RefusalCase{"Empty", "", "FILE is not a map file (no pixels per degree on its third line)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Info, NeedsAMapAndExplainsItself) {
  const VikomapRun missing = runCommand({"info"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vikomap: MAP is required (see vikomap --help)\n");
  const VikomapRun help = runCommand({"info", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: vikomap info [OPTIONS] MAP"));
}

}  // namespace
