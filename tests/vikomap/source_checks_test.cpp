// vikomap import and the coordinates and CRS of its sources: hostile coordinates (not finite, or
// far outside the CRS's area of use) are skipped and counted, or refused with --strict, and never
// reach the reprojection (which could spin on them: ctest's time limit on each test catches a
// hang); an unknown CRS is refused by name; a source without a CRS is read as WGS 84 with a
// warning while its coordinates are longitude and latitude, and needs --s_srs otherwise.
#include <cmath>
#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_features.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The good line of every fixture, inside the box of 39.5 N 76.5 W, radius 5, and its pixels.
constexpr double GoodLine[2][2] = {{-76.6, 39.45}, {-76.4, 39.55}};
const std::vector<std::pair<int, int>> GoodPixels = {{102, 275}, {502, 75}};

// Web Mercator metres of a longitude and latitude.
std::pair<double, double> mercator(double lon, double lat) {
  constexpr double Radius = 6378137, Degree = 3.14159265358979323846 / 180;
  return {Radius * lon * Degree, Radius * std::log(std::tan(45 * Degree + lat * Degree / 2))};
}

std::string position(double x, double y) {
  std::ostringstream text;
  text.precision(12);
  text << "[" << x << "," << y << "]";
  return text.str();
}

// The good line, in lon/lat or in Web Mercator metres.
std::string goodCoordinates(bool inMercator) {
  std::string text;
  for (const auto& [lon, lat] : GoodLine) {
    const auto [x, y] = inMercator ? mercator(lon, lat) : std::make_pair(lon, lat);
    text += (text.empty() ? "" : ",") + position(x, y);
  }
  return text;
}

// A FeatureCollection of LineStrings given as their coordinate texts, with a "crs" member
// naming `crs` unless it is empty.
void writeGeoJson(const fs::path& path, const std::string& crs, const std::vector<std::string>& lines) {
  std::ofstream file(path);
  file << "{\"type\":\"FeatureCollection\",";
  if (!crs.empty()) file << "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"" << crs << "\"}},";
  file << "\"features\":[";
  for (std::size_t k = 0; k < lines.size(); ++k)
    file << (k ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
         << "{\"type\":\"LineString\",\"coordinates\":[" << lines[k] << "]}}";
  file << "]}";
}

// A Shapefile of the good line without a CRS; `prj` (when not empty) is written as its .prj.
void writeShapefile(const fs::path& path, bool inMercator, const std::string& prj) {
  startGdal();
  {
    DatasetHandle dataset(vectorDriver("ESRI Shapefile").Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(dataset);
    OGRLayer* layer = dataset->CreateLayer(path.stem().c_str(), nullptr, wkbLineString, nullptr);
    ASSERT_NE(layer, nullptr);
    OGRFeature record(layer->GetLayerDefn());
    OGRLineString line;
    for (const auto& [lon, lat] : GoodLine) {
      const auto [x, y] = inMercator ? mercator(lon, lat) : std::make_pair(lon, lat);
      line.addPoint(x, y);
    }
    record.SetGeometry(&line);
    ASSERT_EQ(layer->CreateFeature(&record), OGRERR_NONE);
  }
  if (!prj.empty()) std::ofstream(fs::path(path).replace_extension(".prj")) << prj;
}

std::vector<std::string> importOf(const fs::path& source, const fs::path& out,
                                  std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"import", source.string(), "--centre", "39.5,-76.5",
                                        "--radius", "5", "--out", out.string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The pixels of each Feature of a written map.
std::vector<std::vector<std::pair<int, int>>> pixelsOf(const fs::path& map) {
  MapDocument document;
  decodeMap(readFileBytes(map), document);
  std::vector<std::vector<std::pair<int, int>>> features;
  for (const MapFeature& feature : mapFeatures(document)) {
    features.emplace_back();
    for (const MapPixel& point : feature.points) features.back().emplace_back(point.x, point.y);
  }
  return features;
}

struct HostileCase {
  const char* name;
  bool inMercator;           // the source in EPSG:3857, else in GeoJSON's own WGS 84
  const char* hostileEnd;    // the end of a line that starts beside the good one
  const char* reason;        // what --strict says
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileCoordinates : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCoordinates, AreSkippedAndCountedOrRefusedWithStrict) {
  ScratchDirectory scratch;
  const HostileCase& c = GetParam();
  const auto [startX, startY] = c.inMercator ? mercator(-76.5, 39.5) : std::make_pair(-76.5, 39.5);
  const fs::path source = scratch.path() / "hostile.geojson";
  writeGeoJson(source, c.inMercator ? "urn:ogc:def:crs:EPSG::3857" : "",
               {goodCoordinates(c.inMercator), position(startX, startY) + "," + c.hostileEnd});
  const fs::path out = scratch.path() / "OUT.MAP";
  const VikomapRun run = runCommand(importOf(source, out));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("\nskipped 1 record whose coordinates are not finite, lie far "
                                 "outside the area of use of their CRS or do not turn into WGS 84\n"));
  EXPECT_EQ(pixelsOf(out), (std::vector<std::vector<std::pair<int, int>>>{GoodPixels}));

  fs::remove(out);
  const VikomapRun strict = runCommand(importOf(source, out, {"--strict"}));
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, "vikomap: " + source.string() + ": record 1 of layer hostile " + c.reason +
                            " (without --strict it is skipped)\n");
  EXPECT_EQ(directoryNames(scratch.path()), std::set<std::string>{"hostile.geojson"});
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileCoordinates,
    ::testing::Values(
        HostileCase{"MercatorHuge", true, "[1e308,4793000]",
                    "has coordinates far outside the area of use of EPSG:3857"},
        HostileCase{"MercatorMinusInfinity", true, "[-Infinity,4793000]",
                    "has a coordinate that is not finite"},
        HostileCase{"MercatorNaN", true, "[NaN,4793000]", "has a coordinate that is not finite"},
        HostileCase{"LonLatHugeLatitude", false, "[-76.5,1e308]",
                    "has coordinates far outside the area of use of EPSG:4326"},
        HostileCase{"LonLatNaN", false, "[NaN,39.5]", "has a coordinate that is not finite"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Import, ALineThatCrossesItselfAtEveryStepIsClippedInLinearTime) {
  // Going out through the box's east edge ever lower and back in ever higher, each segment
  // crosses almost every other one: an overlay that nodes the line meets some 25 million
  // crossings and runs into ctest's time limit.
  ScratchDirectory scratch;
  std::string coordinates;
  constexpr int Turns = 5000;
  for (int k = 0; k < Turns; ++k)
    coordinates += (k ? "," : "") + position(-76.6, 39.45 + 0.05 * k / Turns) + "," +
                   position(-76.3, 39.55 - 0.05 * k / Turns);
  const fs::path source = scratch.path() / "crossing.geojson";
  writeGeoJson(source, "", {coordinates});
  const fs::path out = scratch.path() / "CROSSING.MAP";
  const VikomapRun run = runCommand(importOf(source, out));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(" of 3000 slots"));
  // The pieces lie inside the box, up to its east edge (X 605), and the line's start is kept.
  // (Pieces that meet are chained into one Feature, either way round.)
  const auto features = pixelsOf(out);
  ASSERT_FALSE(features.empty());
  bool start = false;
  for (const auto& feature : features)
    for (const auto& pixel : feature) {
      EXPECT_GE(pixel.first, 102);
      EXPECT_LE(pixel.first, 605);
      start = start || pixel == std::make_pair(102, 275);
    }
  EXPECT_TRUE(start);
}

TEST(Import, AGeoJsonRecordPastGdalsLimitIsRefusedWithGdalsReason) {
  // vikomap's own limit holds the memory of a read; a lower one here keeps the fixture small.
  startGdal();
  const std::string limit = CPLGetConfigOption("OGR_GEOJSON_MAX_OBJ_SIZE", "");
  CPLSetConfigOption("OGR_GEOJSON_MAX_OBJ_SIZE", "1");
  ScratchDirectory scratch;
  std::string coordinates;
  for (int k = 0; k < 40000; ++k) coordinates += (k ? "," : "") + position(-76.6 + k * 1e-6, 39.5);
  const fs::path source = scratch.path() / "large.geojson";
  writeGeoJson(source, "", {coordinates});
  const fs::path maps = scratch.path() / "maps";
  fs::create_directory(maps);
  expectRefusal(importOf(source, maps / "OUT.MAP"),
                "cannot open " + source.string() + " as vector data: At line 1, character ", maps);
  const VikomapRun run = runCommand(importOf(source, maps / "OUT.MAP"));
  EXPECT_THAT(run.err, HasSubstr("GeoJSON object too complex/large"));
  CPLSetConfigOption("OGR_GEOJSON_MAX_OBJ_SIZE", limit.c_str());
}

struct CrsRefusal {
  const char* name;
  const char* geoJsonCrs;       // a GeoJSON source with this "crs" (nullptr: a Shapefile)
  const char* prj;              // the Shapefile's .prj ("": none)
  std::vector<std::string> more;
  const char* error;
};

void PrintTo(const CrsRefusal& c, std::ostream* out) { *out << c.name; }

class CrsRefuses : public ::testing::TestWithParam<CrsRefusal> {};

TEST_P(CrsRefuses, WithOneLineNamingIt) {
  ScratchDirectory scratch;
  const CrsRefusal& c = GetParam();
  const fs::path sources = scratch.path() / "sources";
  fs::create_directory(sources);
  fs::path source;
  if (c.geoJsonCrs != nullptr) {
    source = sources / "lines.geojson";
    writeGeoJson(source, c.geoJsonCrs, {goodCoordinates(false)});
  } else {
    source = sources / "lines.shp";
    writeShapefile(source, true, c.prj);
  }
  const fs::path maps = scratch.path() / "maps";
  fs::create_directory(maps);
  expectRefusal(importOf(source, maps / "OUT.MAP", c.more), c.error, maps);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CrsRefuses,
    ::testing::Values(
        CrsRefusal{"UnknownEpsgCodeInGeoJson", "EPSG:999999", "", {},
                   "unknown CRS \"EPSG:999999\" in "},
        CrsRefusal{"UnknownUrnInGeoJson", "urn:ogc:def:crs:EPSG::999999", "", {},
                   "unknown CRS \"urn:ogc:def:crs:EPSG::999999\" in "},
        CrsRefusal{"BogusNameInGeoJson", "Ye Olde Grid", "", {}, "unknown CRS \"Ye Olde Grid\" in "},
        CrsRefusal{"UnknownSourceCrsOption", "EPSG:4326", "", {"--s_srs", "EPSG:999999"},
                   "unknown CRS \"EPSG:999999\" (--s_srs)"},
        CrsRefusal{"ShapefileWithoutCrsInMetres", nullptr, "", {},
                   "(layer lines) has no CRS and its coordinates are not longitude and latitude: "
                   "give --s_srs"},
        CrsRefusal{"ShapefileWithAnUnreadablePrj", nullptr, "PROJCS[\"made up\"", {},
                   "unknown CRS in "}),
    [](const auto& row) { return std::string(row.param.name); });

struct CrsChoice {
  const char* name;
  bool shapefile;    // a Shapefile without a CRS, else GeoJSON saying WGS 84
  bool inMercator;   // its coordinates are Web Mercator metres
  std::vector<std::string> more;
  const char* warning;  // "" when none
};

void PrintTo(const CrsChoice& c, std::ostream* out) { *out << c.name; }

class CrsChosen : public ::testing::TestWithParam<CrsChoice> {};

TEST_P(CrsChosen, PlacesTheLineRight) {
  ScratchDirectory scratch;
  const CrsChoice& c = GetParam();
  fs::path source;
  if (c.shapefile) {
    source = scratch.path() / "lines.shp";
    writeShapefile(source, c.inMercator, "");
  } else {
    source = scratch.path() / "lines.geojson";
    writeGeoJson(source, "EPSG:4326", {goodCoordinates(c.inMercator)});
  }
  const fs::path out = scratch.path() / "OUT.MAP";
  const VikomapRun run = runCommand(importOf(source, out, c.more));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, *c.warning ? "vikomap: warning: " + source.string() + " (layer lines) " +
                                      c.warning + "\n"
                                : "");
  EXPECT_EQ(pixelsOf(out), (std::vector<std::vector<std::pair<int, int>>>{GoodPixels}));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CrsChosen,
    ::testing::Values(
        CrsChoice{"NoCrsButLongitudesAndLatitudes", true, false, {},
                  "has no CRS: read as WGS 84 longitude and latitude (--s_srs gives another)"},
        CrsChoice{"NoCrsAndSourceCrsGiven", true, true, {"--s_srs", "EPSG:3857"}, ""},
        CrsChoice{"SourceCrsOverridesTheSourcesOwn", false, true, {"--s_srs", "EPSG:3857"}, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
