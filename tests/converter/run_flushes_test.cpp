// What a converter run asks the disk to flush: each map's ".dat" and ".map" once, the working
// file never, the directory once for the whole run, also when the run ends early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "converter_scenario.h"

namespace {

// A line of 40 points from one place to another.
std::vector<DlgPoint> stretch(DlgPoint from, DlgPoint to) {
  std::vector<DlgPoint> points;
  for (int k = 0; k < 40; ++k) {
    const double t = k / 39.0;
    points.push_back({from.lat + t * (to.lat - from.lat), from.lon + t * (to.lon - from.lon)});
  }
  return points;
}

// Roads across the rows and columns of the nine maps of radius 5 around 39 30 N, 76 30 W.
DlgQuad crossingRoads() {
  DlgQuad quad = scenario::baltimoreQuad();
  for (const double lat : {39.675, 39.5, 39.325})
    quad.lines.push_back(scenario::line({{170, 205}}, stretch({lat, -76.99}, {lat, -76.01})));
  for (const double lon : {-76.727, -76.5, -76.273})
    quad.lines.push_back(scenario::line({{170, 205}}, stretch({39.26, lon}, {39.74, lon})));
  return quad;
}

int mapFilesIn(const std::filesystem::path& directory) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    count += entry.path().extension() == ".map" ? 1 : 0;
  return count;
}

TEST(RunFlushes, EachResultOnceAndTheDirectoryOncePerRun) {
  struct Row {
    const char* name;
    std::string keys;
    int maps;
  };
  const Row rows[] = {{"one map", scenario::singleMapKeys() + "xx", 1},
                      {"nine maps", "\nnbalt\n39,30\n76,30\n5\n9", 9}};
  for (const Row& row : rows) {
    const auto directory = scenario::freshDirectory(std::string("flushes_") + row.name[0]);
    scenario::writeQuad(directory / "dlg" / "QUAD.DLG", crossingRoads());
    const auto result = scenario::run(directory, row.keys);
    ASSERT_EQ(result.status, 0) << row.name << "\n" << result.screen;
    EXPECT_EQ(mapFilesIn(directory), row.maps) << row.name;
    EXPECT_EQ(result.platform->files.syncs.files, 2 * row.maps) << row.name;
    EXPECT_EQ(result.platform->files.syncs.directories, 1) << row.name;
  }
}

TEST(RunFlushes, ARunEndedEarlyOrAFailedDirectoryFlush) {
  // Only the first map of four has data: the second ends the run with its "Oops!" report, and
  // the first map's files are flushed with their directory all the same.
  DlgQuad quad = scenario::baltimoreQuad();
  quad.lines.push_back(scenario::line({{170, 205}}, stretch({39.58, -76.7}, {39.58, -76.55})));
  const auto early = scenario::freshDirectory("flushes_early");
  scenario::writeQuad(early / "dlg" / "QUAD.DLG", quad);
  auto result = scenario::run(early, "\nnbalt\n39,30\n76,30\n5\n4x");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, ::testing::HasSubstr(" Oops!")) << result.screen;
  EXPECT_TRUE(result.exists("balt__nw.map"));
  EXPECT_EQ(result.platform->files.syncs.files, 2);
  EXPECT_EQ(result.platform->files.syncs.directories, 1);

  // The directory cannot be flushed at the end: the run does not pass as a success.
  const auto failed = scenario::freshDirectory("flushes_failed");
  scenario::writeQuad(failed / "dlg" / "QUAD.DLG", crossingRoads());
  result = scenario::run(failed, scenario::singleMapKeys() + "xx",
                         [](Platform& p) { p.files.faults.directorySyncError = DiskFull; });
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, ::testing::HasSubstr("Unrecoverable error  61  has occurred!"))
      << result.screen;
}

}  // namespace
