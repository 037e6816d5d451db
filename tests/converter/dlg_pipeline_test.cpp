// The DLG run from given answers: the same files as the converter asked the same questions, and
// its failures in one line.
#include "converter/dlg_pipeline.h"

#include <gtest/gtest.h>

#include "converter_scenario.h"

namespace {

using scenario::line;

// One run described twice, as typed keys and as DlgAnswers. The two must say the same thing, or
// the byte comparison fails for a reason that lies in the row. `mapFiles` is in the order in which
// the outcome lists the maps.
struct PipelineRow {
  const char* name;
  std::string keys;       // the answers typed into VORLANE (after the path and blocked questions)
  DlgAnswers answers;     // the same answers given (dlgPath filled in by the test)
  int recordLength;
  std::vector<std::string> mapFiles;
};

// GoogleTest finds this by argument type and shows the row's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const PipelineRow& row, std::ostream* out) { *out << row.name; }

// A line of `count` points from one place to another.
std::vector<DlgPoint> stretch(DlgPoint from, DlgPoint to, int count) {
  std::vector<DlgPoint> points;
  for (int k = 0; k < count; ++k) {
    // Both ends are included: t runs from 0 at the first point to 1 at the last. `count` must be
    // at least 2, or the division is by zero.
    const double t = static_cast<double>(k) / (count - 1);
    points.push_back({from.lat + t * (to.lat - from.lat), from.lon + t * (to.lon - from.lon)});
  }
  return points;
}

// Roads, a stream and a route across all nine maps of a small grid around 39 30 N, 76 30 W.
DlgQuad roadsAroundBaltimore(int recordLength) {
  // Every line below stays inside the quad's 39.25 to 39.75 N and 77 to 76 W. Longitudes are
  // negative to the west here.
  DlgQuad quad = scenario::baltimoreQuad();
  quad.recordLength = recordLength;
  quad.lines.push_back(line({{170, 205}}, stretch({39.3, -76.9}, {39.7, -76.1}, 300)));
  // Starts at the very point where the line before ends, with the same codes.
  quad.lines.push_back(line({{170, 205}}, stretch({39.7, -76.1}, {39.3, -76.2}, 120)));
  quad.lines.push_back(line({{50, 200}}, stretch({39.26, -76.6}, {39.74, -76.45}, 200)));
  quad.lines.push_back(line({{173, 40}}, stretch({39.6, -76.95}, {39.4, -76.05}, 250)));
  quad.lines.push_back(line({{170, 209}}, stretch({39.45, -76.8}, {39.55, -76.2}, 150)));
  return quad;
}

// The centre is fixed at the 39,30 and 76,30 that each row types. dlgPath stays unset, since the
// directory is only known inside the test.
DlgAnswers answers(const char* name, float radius, int prefix, int maps, bool unblocked) {
  DlgAnswers a;
  a.resultName = name;
  a.centreLat = centreCoordinate(39, 30, false);
  a.centreLon = centreCoordinate(76, 30, true);
  a.radius = radius;
  a.detailPrefix = prefix;
  a.mapCount = maps;
  a.unblocked = unblocked;
  return a;
}

class SameFilesAsAsked : public ::testing::TestWithParam<PipelineRow> {};

TEST_P(SameFilesAsAsked, MapAndWorkingFilesByteForByte) {
  const PipelineRow& row = GetParam();
  // Each run has its own directory with an identical quad, so neither can read or overwrite the
  // other's files.
  const auto asked = scenario::freshDirectory(std::string("asked_") + row.name);
  const auto given = scenario::freshDirectory(std::string("given_") + row.name);
  scenario::writeQuad(asked / "dlg" / "BALT.DLG", roadsAroundBaltimore(row.recordLength));
  scenario::writeQuad(given / "dlg" / "BALT.DLG", roadsAroundBaltimore(row.recordLength));
  const auto result = scenario::run(asked, row.keys + "xx");
  ASSERT_EQ(result.status, 0) << result.screen;
  // The parameter is const, so the path goes into a copy.
  DlgAnswers a = row.answers;
  a.dlgPath = (given / "dlg").string();
  const DlgRunOutcome outcome = convertDlg(a, given.string());
  ASSERT_EQ(outcome.status, 0) << outcome.failure;
  // Stops here on a mismatch, because the loop indexes both lists by the same k.
  ASSERT_EQ(outcome.mapFiles.size(), row.mapFiles.size());
  for (std::size_t k = 0; k < row.mapFiles.size(); ++k) {
    const std::string& map = row.mapFiles[k];
    EXPECT_EQ(outcome.mapFiles[k], (given / map).string());
    // The last four characters give way to the new ending: balt.map becomes balt.dat.
    const std::string dat = map.substr(0, map.size() - 4) + ".dat";
    const std::string bytes = readFileBytes(asked / map);
    // More than eight 11-byte records are required, so that two equal but nearly empty maps do not
    // pass.
    EXPECT_GT(bytes.size(), 8u * 11) << map;
    EXPECT_EQ(readFileBytes(given / map), bytes) << map;
    EXPECT_EQ(readFileBytes(given / dat), readFileBytes(asked / dat)) << dat;
  }
}

// The keys and answers correspond piece by piece: n or y after the first line end is `unblocked`
// false or true, with records of 82 or 80 bytes, and a sign before the radius becomes the prefix,
// so "+3" is radius 3 with prefix 1 and "-2" is radius 2 with prefix -1. The names also become
// test names, which allow letters, digits and underscores but no blanks.
INSTANTIATE_TEST_SUITE_P(
    Runs, SameFilesAsAsked,
    ::testing::Values(
        PipelineRow{"one_map", "\nnbalt\n39,30\n76,30\n5\n1", answers("balt", 5, 0, 1, false),
                    82, {"balt.map"}},
        PipelineRow{"four_maps_more_detail", "\nnbalt\n39,30\n76,30\n+3\n4",
                    answers("balt", 3, 1, 4, false), 82,
                    {"balt__nw.map", "balt__ne.map", "balt__sw.map", "balt__se.map"}},
        PipelineRow{"nine_maps_unblocked", "\nyeastern\n39,30\n76,30\n-2\n9",
                    answers("eastern", 2, -1, 9, true), 80,
                    {"easternw.map", "easternn.map", "easterne.map", "easterww.map",
                     "eastercc.map", "easteree.map", "eastersw.map", "easterss.map",
                     "easterse.map"}}),
    [](const ::testing::TestParamInfo<PipelineRow>& row) { return std::string(row.param.name); });

// The same answers are carried from one failure to the next with one change each time, so the
// order of the steps matters.
TEST(DlgPipeline, FailuresInOneLine) {
  const auto directory = scenario::freshDirectory("pipeline_failures");
  DlgAnswers a = answers("balt", 5, 0, 1, false);
  a.dlgPath = "c:\\nowhere";
  DlgRunOutcome outcome = convertDlg(a, directory.string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.failure, "error 76, path not found: c:\\nowhere");
  EXPECT_TRUE(outcome.mapFiles.empty());

  a.dlgPath = (directory / "dlg").string();  // empty: no data
  outcome = convertDlg(a, directory.string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.failure.empty());

  // The data directory is still empty, yet the radius is what gets reported, so its check has to
  // come before the complaint about missing data.
  a.radius = 0;
  outcome = convertDlg(a, directory.string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.failure, "the radius does not fit the map file (above .1, below 952 miles)");
  // All three runs share this directory, so this also shows that the earlier failures left no map
  // behind.
  EXPECT_FALSE(std::filesystem::exists(directory / "balt.map"));
}

}  // namespace
