// The real veldor program with the overlay samples: the MAPLIST borders and table, a GPS track
// and a map built from a USGS CD category file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

std::vector<std::string> textRows(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TEST(OverlaysScenario, BordersListTrackAndAMapFromTheCd) {
  ScratchDirectory dir;
  const std::filesystem::path path = dir.path();
  dir.copySample("DEMO.MAP");
  dir.copySample("BAYTRIP.HST");
  std::filesystem::create_directories(path / "VIKO");
  dir.copySample("VIKO/MAPLIST.USA");
  std::filesystem::create_directories(path / "MAPS");
  const std::filesystem::path fixtures = std::filesystem::path(FIXTURE_DIR) / "overlays";
  std::filesystem::copy_file(fixtures / "S01_RD.GRF", path / "MAPS" / "S01_RD.GRF");

  const std::string text = path.string();
  // The reading looks for a key after each line it has read (the file holds two), so the key
  // after these polls comes once the file has been read whole.
  const std::string wholeFileRead = noKeyPolls(8);
  const VeldorRun run = runVeldor(
      path,
      // The borders of the default MAPLIST, then its table.
      " DEMO\nSM\n<Text:" + text + "/borders.txt>FV<Text:" + text + "/list.txt> " +
          // A track history, then the map made from the category file: the scale, the origin
          // rounded off, the whole frame, the roads, read whole.
          "TGbaytrip\n<Text:" + text + "/track.txt><A-U>900\n39.5\n77\n\n\nrd\n\n" +
          wholeFileRead + " " +
          "FSUSGS\nQ\n");
  ASSERT_EQ(run.status, 0) << run.errorOutput;

  const std::vector<std::string> borders = textRows(path / "borders.txt");
  ASSERT_EQ(borders.size(), 43u);
  EXPECT_EQ(borders[42], " Displaying map borders > 16mi.  ZOOM and re-do to see smaller.");
  EXPECT_TRUE(anyRowHas(borders, "BALT.MAP"));
  EXPECT_TRUE(anyRowHas(borders, "KENT.MAP"));
  EXPECT_FALSE(anyRowHas(borders, "ANNAP.MAP"));  // range 12: below the minimum

  const std::vector<std::string> list = textRows(path / "list.txt");
  ASSERT_GE(list.size(), 15u);
  EXPECT_EQ(list[4], "DEMO.MAP      38.94  76.16   33.33 The demo map of these samples");
  EXPECT_EQ(list[5], "*DEMOC.MAP    38.94  76.16   33.33 The same map, COMPRESSED");
  EXPECT_EQ(list[42], "LIST COMPLETE. CONTINUE WITH NEXT VELDOR COMMAND...");

  EXPECT_TRUE(anyRowHas(textRows(path / "track.txt"),
                        "File loading is complete.  GPS data is plotted."));
  EXPECT_EQ(readFileBytes(path / "USGS.map"), readFileBytes(fixtures / "usgs_load.map"));
}

TEST(OverlaysScenario, ACdLoadAfterLoadingAnotherMapOffersThatMapsOrigin) {
  ScratchDirectory dir;
  const std::filesystem::path path = dir.path();
  {
    std::ofstream out(path / "FIRST.MAP", std::ios::binary);
    out << SmallMap;  // origin 39.5 N 77 W
    std::ofstream other(path / "OTHER.MAP", std::ios::binary);
    other << crlfLines({"40.25,\"\"", "80.5,\"\"", "900,\"\"", "39.7,\"\"", "79.66,\"\"",
                        "33.33333,\"\"", "1,\"\"", "ASCII", "0,0", " 0,-1", "0,Labels begin here"});
  }
  std::filesystem::create_directories(path / "MAPS");
  std::filesystem::copy_file(std::filesystem::path(FIXTURE_DIR) / "overlays" / "S01_RD.GRF",
                             path / "MAPS" / "S01_RD.GRF");
  const std::string text = path.string();
  const std::string wholeFileRead = noKeyPolls(8);
  // A map from the CD with its origin rounded off; FILES Load of the other map; the CD again,
  // taking the origins offered; save.
  const VeldorRun run = runVeldor(
      path, " FIRST\n<A-U>900\n39.6\n77.1\n\n\nrd\n\n" + wholeFileRead + " FLOTHER\n<A-U><Text:" +
                text + "/lat.txt>\n<Text:" + text + "/lon.txt>\n\n\nrd\n\n" + wholeFileRead +
                " FSCD\nQ\n");
  ASSERT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_TRUE(anyRowHas(textRows(path / "lat.txt"), "Round-off LAT ORIGIN of  40.25"));
  EXPECT_TRUE(anyRowHas(textRows(path / "lon.txt"), "Round-off LON ORIGIN of  80.5"));
  const std::vector<std::string> saved = textRows(path / "CD.map");
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(saved[0].substr(0, 6), "40.25,");
  EXPECT_EQ(saved[1].substr(0, 5), "80.5,");
}

}  // namespace
