// A grid of maps reads each DLG file once for all its maps. Every map must come out as when each
// map reads the files itself: the same files byte for byte, the same screen (text and pixels),
// the same failure at the same point.
#include <cmath>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "converter/dlg_fields.h"
#include "converter_scenario.h"
#include "support/repeatable_random.h"

namespace {

namespace fs = std::filesystem;

// Meandering lines of roads, streams and numbered routes over the area of a nine-map grid of
// radius 3 around 39 30 N, 76 30 W, leaving and re-entering the boxes; one line runs along the
// top edge of the boxes of the northern row, where the drawing meets the progress line.
DlgQuad gridQuad(double south, double west, double north, double east, std::uint32_t seed,
                 int lines) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.southLat = south;
  quad.westLon = west;
  quad.northLat = north;
  quad.eastLon = east;
  RepeatableRandom random{seed};
  const std::vector<std::pair<int, int>> kinds[] = {
      {{170, 205}}, {{50, 200}}, {{170, 201}, {172, 95}}, {{180, 201}}, {{170, 209}, {176, 12}}};
  for (int l = 0; l < lines; ++l) {
    DlgLine line;
    line.codes = kinds[l % 5];
    double lat = south + (north - south) * random.unit();
    double lon = west + (east - west) * random.unit();
    const double heading = 6.2832 * random.unit();
    for (int k = 0; k < 60; ++k) {
      line.points.push_back({lat, lon});
      lat = std::clamp(lat + 0.004 * std::sin(heading + std::sin(k * 0.3)), south, north);
      lon = std::clamp(lon + 0.005 * std::cos(heading + std::sin(k * 0.3)), west, east);
    }
    quad.lines.push_back(std::move(line));
  }
  quad.lines.push_back(scenario::line({{170, 203}}, {{39.651, -76.75}, {39.651, -76.25}}));
  return quad;
}

std::string dlgBytes(const DlgQuad& quad) {
  std::ostringstream out;
  writeDlg(quad, out);
  return out.str();
}

// Writes some coordinates in other forms of the same number ("  327416.080", "+327416.08"), which
// the converter reads exactly rather than by whole hundredths.
std::string withOtherNumberForms(std::string bytes) {
  constexpr std::size_t Record = 82;
  bool inLine = false;
  for (std::size_t at = 15 * Record, k = 0; at + Record <= bytes.size(); at += Record) {
    if (bytes[at] == 'L') {
      inLine = true;
      continue;
    }
    if (!inLine || bytes[at + 9] != '.' || bytes[at + 21] != '.' || ++k % 4 != 0) continue;
    std::string easting = bytes.substr(at, 12), northing = bytes.substr(at + 12, 12);
    if (easting[0] != ' ' || easting[1] != ' ' || northing[0] != ' ') continue;
    bytes.replace(at, 12, easting.substr(1) + "0");
    if (k % 8 == 0) bytes.replace(at + 12, 12, " +" + northing.substr(2));
  }
  return bytes;
}

struct GridRun {
  int status = -1;
  std::string screen;
  std::vector<std::uint8_t> pixels;
  std::string failureLine;
  std::map<std::string, std::string> files;  // every file the run left beside "dlg"
};

GridRun runGrid(const fs::path& directory, const std::string& keys, bool holdDlgFiles) {
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename() != "dlg") fs::remove_all(entry.path());
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  platform->clock.fixed = true;
  platform->clock.fixedSeconds = 12 * 3600;
  std::string error;
  EXPECT_TRUE(loadKeyScript(*platform, keys, error)) << error;
  auto converter = std::make_unique<Converter>(*platform);
  converter->run.holdDlgFiles = holdDlgFiles;
  GridRun result;
  result.status = runProgram(*platform, [&](Platform&) { runConverter(*converter); });
  result.screen = visibleText(platform->display);
  ShownIndexes shown;
  composeShownIndexes(platform->display, shown);
  result.pixels.assign(shown.begin(), shown.end());
  result.failureLine = converter->failureLine;
  converter.reset();  // a run that failed leaves no file of its own open
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename() != "dlg")
      result.files[entry.path().filename().string()] = readFileBytes(entry.path());
  return result;
}

void expectSameRuns(const GridRun& once, const GridRun& eachMap, const std::string& name) {
  EXPECT_EQ(once.status, eachMap.status) << name;
  EXPECT_EQ(once.screen, eachMap.screen) << name;
  EXPECT_TRUE(once.pixels == eachMap.pixels) << name;
  EXPECT_EQ(once.failureLine, eachMap.failureLine) << name;
  ASSERT_EQ(once.files.size(), eachMap.files.size()) << name;
  for (const auto& [file, bytes] : eachMap.files) {
    ASSERT_TRUE(once.files.count(file)) << name << ": " << file;
    EXPECT_TRUE(once.files.at(file) == bytes) << name << ": " << file << " differs";
  }
}

struct GridCase {
  const char* name;
  const char* keys;
  bool cutLaterFile;   // the file only the later maps read is cut inside a line
  bool cutFirstFile;   // the file every map reads is cut inside a line
  int status;
  const char* fileLeft;  // a map file the run must have written
};

TEST(GridScan, EveryMapAsWhenItReadsTheFilesItself) {
  const std::string area = dlgBytes(gridQuad(39.38, -76.7, 39.62, -76.3, 7, 40));
  // Only the south-eastern maps reach this small quad: it is first read by a later map.
  const std::string southEast = dlgBytes(gridQuad(39.38, -76.36, 39.45, -76.3, 11, 12));
  // In the next zone west, far from every map: looking at it turns the frame to its zone.
  const std::string west = dlgBytes(gridQuad(39.4, -79.0, 39.6, -78.5, 13, 3));
  const GridCase cases[] = {
      {"nine maps", "\nngrid\n39,30\n76,30\n3\n9", false, false, 0, "grid__se.map"},
      {"four maps", "\nngrid\n39,30\n76,30\n3\n4", false, false, 0, "grid__se.map"},
      {"a later map's file cut", "\nngrid\n39,30\n76,30\n3\n9", true, false, 1, "grid__nw.map"},
      {"the first map's file cut", "\nngrid\n39,30\n76,30\n3\n9", false, true, 1, nullptr},
  };
  for (const GridCase& row : cases) {
    const fs::path directory = scenario::freshDirectory("grid_scan");
    const auto put = [&](const char* name, const std::string& bytes) {
      std::ofstream(directory / "dlg" / name, std::ios::binary) << bytes;
    };
    // Cut inside the coordinates of a line in the middle of the file.
    const auto cut = [](const std::string& bytes) {
      return bytes.substr(0, bytes.find("\nL", bytes.size() / 2) + 1 + 82 + 30);
    };
    put("A.DLG", withOtherNumberForms(row.cutFirstFile ? cut(area) : area));
    put("B.DLG", west);
    put("C.DLG", row.cutLaterFile ? cut(southEast) : southEast);
    put("D.DLG", area);
    put("NOTE.TXT", "not a DLG file\r\n");
    const GridRun once = runGrid(directory, row.keys, true);
    const GridRun eachMap = runGrid(directory, row.keys, false);
    EXPECT_EQ(once.status, row.status) << row.name << "\n" << once.screen;
    if (row.fileLeft) {
      EXPECT_TRUE(once.files.count(row.fileLeft)) << row.name;
    }
    expectSameRuns(once, eachMap, row.name);
  }
}

// Lines that go in and out of the first map's box by whole stretches of records, so that a run
// ends where the map passes over a stretch beyond its box: the Segments overflow their table
// there, and the failure shows the record where the run ended.
TEST(GridScan, ARunEndedWhereAStretchIsPassedOverFailsAtItsRecord) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.southLat = 39.38;
  quad.westLon = -76.7;
  quad.northLat = 39.62;
  quad.eastLon = -76.3;
  // The pairs of a stretch; a line goes in and out 50 times.
  constexpr int PairsInOrOut = HeldStretchRecords * DlgLayout::PairsPerCoordinateRecord;
  for (int l = 0; l < 90; ++l) {
    DlgLine line;
    line.codes = {{170, 205}};
    for (int k = 0; k < 100 * PairsInOrOut; ++k) {
      const bool in = (k / PairsInOrOut) % 2 == 0;
      line.points.push_back(in ? DlgPoint{39.6 + 0.00001 * k, -76.68 + 0.0001 * l}
                               : DlgPoint{39.4 - 0.00001 * k, -76.35});
    }
    quad.lines.push_back(std::move(line));
  }
  const fs::path directory = scenario::freshDirectory("grid_scan_overflow");
  std::ofstream(directory / "dlg" / "A.DLG", std::ios::binary) << dlgBytes(quad);
  const std::string keys = "\nngrid\n39,30\n76,30\n3\n9";
  const GridRun once = runGrid(directory, keys, true);
  const GridRun eachMap = runGrid(directory, keys, false);
  EXPECT_EQ(once.status, 1) << once.screen;
  EXPECT_NE(once.screen.find("TOO MANY LINE SEGMENTS"), std::string::npos) << once.screen;
  expectSameRuns(once, eachMap, "segments overflow");
}

}  // namespace
