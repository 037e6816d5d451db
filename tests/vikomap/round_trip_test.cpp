// vikomap export then import: the same document again, for every sample map and for random
// documents at every class of scale, through the formats that keep a map's records in order.
#include <cmath>
#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/document_builder.h"
#include "support/file_bytes.h"
#include "support/repeatable_random.h"
#include "support/scratch_directory.h"
#include "vikomap_run.h"

namespace {

// Everything a map holds apart from its header's comments and format line, and its end text.
void expectSameDocument(const MapDocument& back, const MapDocument& original) {
  const MapHeader &a = back.header, &b = original.header;
  EXPECT_EQ(std::vector<float>({a.originLat, a.originLon, a.pixelsPerDegree, a.mapCentreLat,
                                a.mapCentreLon, a.mapRange}),
            std::vector<float>({b.originLat, b.originLon, b.pixelsPerDegree, b.mapCentreLat,
                                b.mapCentreLon, b.mapRange}));
  EXPECT_EQ(slotsOf(back), slotsOf(original));
  std::vector<std::string> backNames = featureNamesOf(back), names = featureNamesOf(original);
  if (!backNames.empty()) backNames.pop_back();
  if (!names.empty()) names.pop_back();
  EXPECT_EQ(backNames, names);
  ASSERT_EQ(back.labelCount, original.labelCount);
  for (int k = 1; k <= back.labelCount; ++k) {
    EXPECT_EQ(back.labelText[k], original.labelText[k]) << "label " << k;
    EXPECT_EQ(back.labelLat[k], original.labelLat[k]) << "label " << k;
    EXPECT_EQ(back.labelLon[k], original.labelLon[k]) << "label " << k;
    EXPECT_EQ(back.labelShowRange[k], original.labelShowRange[k]) << "label " << k;
  }
}

// Exports the map file, imports the export in the map's own frame without any option and
// compares the two.
void expectRoundTrip(const std::filesystem::path& map, const std::vector<std::string>& exported,
                     const ScratchDirectory& scratch) {
  const auto out = scratch.path() / exported[0];
  const VikomapRun written = runCommand({"export", map.string(), out.string()});
  ASSERT_EQ(written.status, 0) << written.err;
  std::vector<std::string> arguments = {"import"};
  for (const std::string& file : exported) arguments.push_back((scratch.path() / file).string());
  const auto back = scratch.path() / "BACK.MAP";
  for (const std::string& argument :
       {std::string("--like"), map.string(), std::string("--out"), back.string()})
    arguments.push_back(argument);
  const VikomapRun run = runCommand(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  expectSameDocument(*readMap(back), *readMap(map));
}

struct SampleCase {
  const char* name;
  const char* sample;
  std::vector<std::string> exported;  // the first is the export's OUT
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }

class SampleExportImport : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleExportImport, GivesTheSameDocument) {
  ScratchDirectory scratch;
  expectRoundTrip(samplePath(GetParam().sample), GetParam().exported, scratch);
}

// NEARBY.MAP holds a Feature of one point and a Feature and a label beyond its range.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleExportImport,
    ::testing::Values(SampleCase{"DemoGeoJson", "DEMO.MAP", {"d.geojson"}},
                      SampleCase{"DemoGeoPackage", "DEMO.MAP", {"d.gpkg"}},
                      SampleCase{"DemoFlatGeobuf", "DEMO.MAP", {"d.fgb", "d_labels.fgb"}},
                      SampleCase{"DemoShapefile", "DEMO.MAP", {"d.shp", "d_labels.shp"}},
                      SampleCase{"CompressedGeoPackage", "DEMOC.MAP", {"d.gpkg"}},
                      SampleCase{"NearbyGeoJson", "NEARBY.MAP", {"d.geojson"}},
                      SampleCase{"NearbyGeoPackage", "NEARBY.MAP", {"d.gpkg"}},
                      SampleCase{"NearbyFlatGeobuf", "NEARBY.MAP", {"d.fgb", "d_labels.fgb"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Text of the map's own character set: any code page 437 byte but NUL, the line ends, byte 26
// and (`comma` false) the comma, none of which a map file keeps in a name or label.
std::string randomText(RepeatableRandom& random, int length, bool comma) {
  std::string text;
  while (static_cast<int>(text.size()) < length) {
    const int byte = 1 + random.below(255);
    if (byte == '\r' || byte == '\n' || byte == 26 || (!comma && byte == ',')) continue;
    text += static_cast<char>(byte);
  }
  return text;
}

// A map as the editor sets one up at this scale (useful area X 1-1512, Y 1-1000) with random
// Features (one point to forty, in colours 1-15) and labels in that area, as a file holds it.
std::unique_ptr<MapDocument> randomDocument(float pixelsPerDegree, std::uint32_t seed) {
  RepeatableRandom random{seed};
  auto document = std::make_unique<MapDocument>();
  MapHeader& header = document->header;
  header.pixelsPerDegree = pixelsPerDegree;
  header.originLat = static_cast<float>(std::round((-60 + 120 * random.unit()) * 1000) / 1000);
  header.originLon = static_cast<float>(std::round((-170 + 340 * random.unit()) * 1000) / 1000);
  header.mapCentreLat = header.originLat - 500 / pixelsPerDegree;
  header.mapCentreLon = header.originLon - 756 / pixelsPerDegree;
  header.mapRange = 30000 / pixelsPerDegree;
  header.formatLine = "ASCII";
  std::vector<FeatureRows> features(static_cast<std::size_t>(1 + random.below(30)));
  for (FeatureRows& feature : features) {
    feature.colour = 1 + random.below(15);
    feature.name = randomText(random, random.below(40), true);
    const int points = 1 + random.below(40);
    while (static_cast<int>(feature.points.size()) < points) {
      const std::pair<int, int> point{1 + random.below(1512), 1 + random.below(1000)};
      if (feature.points.empty() || feature.points.back() != point) feature.points.push_back(point);
    }
  }
  setFeatures(*document, features);
  std::vector<LabelRow> labels(static_cast<std::size_t>(random.below(20)));
  for (LabelRow& label : labels) {
    label.text = "L" + randomText(random, random.below(30), false);
    const LatLon place = toLatLon(header, 1 + random.below(1512), 1 + random.below(1000));
    label.lat = place.lat;
    label.lon = place.lon;
    label.showRange = static_cast<float>(std::exp2(random.below(14)));
  }
  setLabels(*document, labels);
  // As read back from its file: numbers as the file writes them.
  auto read = std::make_unique<MapDocument>();
  decodeMap(encodeMap(*document, false), *read);
  return read;
}

struct ScaleCase {
  float pixelsPerDegree;
  std::vector<std::string> exported;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.pixelsPerDegree; }

class RandomExportImport : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RandomExportImport, GivesTheSameDocument) {
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScratchDirectory scratch;
    const auto map = scratch.path() / "RANDOM.MAP";
    std::ofstream(map, std::ios::binary)
        << encodeMap(*randomDocument(GetParam().pixelsPerDegree, seed), false);
    expectRoundTrip(map, GetParam().exported, scratch);
  }
}

// Each class of label digits (up to 30, 300, 3000 pixels per degree, and above), the ends of
// the classes, and a scale fine enough for a float's last digits to count.
INSTANTIATE_TEST_SUITE_P(
    Scales, RandomExportImport,
    ::testing::Values(ScaleCase{20, {"r.geojson"}}, ScaleCase{30, {"r.gpkg"}},
                      ScaleCase{240, {"r.fgb", "r_labels.fgb"}}, ScaleCase{300, {"r.geojson"}},
                      ScaleCase{900, {"r.gpkg"}}, ScaleCase{3000, {"r.fgb", "r_labels.fgb"}},
                      ScaleCase{7200, {"r.geojson"}}, ScaleCase{90909, {"r.gpkg"}},
                      ScaleCase{1000000, {"r.fgb", "r_labels.fgb"}}),
    [](const auto& row) { return std::to_string(static_cast<long>(row.param.pixelsPerDegree)); });

}  // namespace
