// vikomap import: a hand-made GeoJSON clipped to the converter's box (and the same data as a
// Shapefile and in EPSG:3857), a GPX track, the point budget, the round trip of the sample maps
// through export, the grid of four maps, and each refusal with nothing written.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

#include <gdal_utils.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "converter/map_output.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_features.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

// Runs the import command on vector data, reads the written map back with readMap and compares it
// with pixels worked out beforehand or with another map. importArguments builds the usual command
// line around one fixed box, and tests that need another box write their own. featuresOf and
// labelLinesOf reduce a MapDocument to plain values that can be compared, sorted and printed.
// Larger inputs are written as GeoJSON by the tests themselves, and refused command lines go
// through one table to expectRefusal.
const std::filesystem::path Fixtures = std::filesystem::path(FIXTURE_DIR) / "vikomap";

// The box of the fixtures: 39.5 N 76.5 W, radius 5 (map radius 5.25, 2000 pixels per degree,
// origin 39.5875 N 76.6512 W).
const std::vector<std::string> FixtureBox = {"--centre", "39.5,-76.5", "--radius", "5"};

// The order is sources, box, --out, then the test's own options. The box is always included, so
// giving --centre or --radius in more would state that option twice.
std::vector<std::string> importArguments(const std::vector<std::string>& sources,
                                         const std::filesystem::path& out,
                                         const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"import"};
  arguments.insert(arguments.end(), sources.begin(), sources.end());
  arguments.insert(arguments.end(), FixtureBox.begin(), FixtureBox.end());
  arguments.push_back("--out");
  arguments.push_back(out.string());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

using Pixels = std::vector<std::pair<int, int>>;
// Holds only colour and pixels, so equality says nothing about a feature's name; a test that cares
// about names has to check them separately.
struct ExpectedFeature {
  int colour;
  Pixels points;
  bool operator==(const ExpectedFeature&) const = default;
  // Orders by colour first and then by the points from the first on, so a feature of colour 7
  // sorts before one of colour 14. It looks at the same two members as ==, which makes sorted
  // lists comparable one by one.
  bool operator<(const ExpectedFeature& other) const {
    return std::tie(colour, points) < std::tie(other.colour, other.points);
  }
};

// Lets a failed comparison list the colour and the pixels, as in "colour 7: (62,315) (142,295)".
void PrintTo(const ExpectedFeature& feature, std::ostream* out) {
  *out << "colour " << feature.colour << ":";
  for (const auto& [x, y] : feature.points) *out << " (" << x << "," << y << ")";
}

// Keeps the order of the document, which lets tests compare two maps feature by feature through
// the same index.
std::vector<ExpectedFeature> featuresOf(const MapDocument& document) {
  std::vector<ExpectedFeature> features;
  for (const MapFeature& feature : mapFeatures(document)) {
    ExpectedFeature plain{feature.colour, {}};
    for (const MapPixel& point : feature.points) plain.points.emplace_back(point.x, point.y);
    features.push_back(plain);
  }
  return features;
}

// Labels are numbered from 1 to labelCount, so the loop includes its upper bound and never reads
// entry 0. Joining text, latitude, longitude and range into one string makes a label sortable and
// comparable as a whole, with positions to the six decimals std::to_string gives.
std::vector<std::string> labelLinesOf(const MapDocument& document) {
  std::vector<std::string> labels;
  for (int k = 1; k <= document.labelCount; ++k)
    labels.push_back(document.labelText[k] + "|" + std::to_string(document.labelLat[k]) + "|" +
                     std::to_string(document.labelLon[k]) + "|" +
                     std::to_string(document.labelShowRange[k]));
  return labels;
}

// These rules show up in the expected map: a road's yellow is colour 14 while unmatched features
// keep the default 7, and the label range 8 comes back as labelShowRange.
const std::vector<std::string> FixtureRules = {"--label", "text", "--colour", "kind=road:yellow",
                                               "--label-range", "8"};

TEST(Import, HandMadeGeoJsonIsClippedColouredAndLabelled) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "BOX.MAP";
  const VikomapRun run =
      runCommand(importArguments({(Fixtures / "box_test.geojson").string()}, out, FixtureRules));
  ASSERT_EQ(run.status, 0) << run.err;
  // The features expected below hold 3 + 5 + 4 + 4 + 3 + 2 = 21 points, which is the 21 in the
  // report. Slots are a different count: 28, seven more than the points.
  EXPECT_EQ(run.out, "wrote " + out.string() +
                         ": 6 features in 28 of 3000 slots, 2 labels; kept 21 of 21 points, max deviation 0.0 px\n");
  const auto document = readMap(out);
  // The box's centre, 39.5 N 76.5 W, lies 0.0875 degrees south of the north edge, which at 2000
  // pixels per degree is row 175, and about 0.151 degrees east of the west edge, which is column
  // 302. That is the second point of the first feature. Y grows southward.
  const std::vector<ExpectedFeature> expected = {
      // Crosses the west edge (X 0 is stored as 1) and the north edge (Y 0); a road: yellow.
      {14, {{1, 175}, {302, 175}, {302, 0}}},
      // The polygon's outline (anticlockwise) and its hole (turned clockwise), each a Feature
      // of the default colour.
      {7, {{102, 275}, {502, 275}, {502, 75}, {102, 75}, {102, 275}}},
      {7, {{202, 215}, {402, 135}, {402, 215}, {202, 215}}},
      // A polygon across the east edge (X 605): one outline from where it enters to where it
      // leaves, through the ring's first point.
      {7, {{605, 255}, {502, 255}, {502, 335}, {605, 335}}},
      // The two parts of the multi-part line.
      {7, {{62, 315}, {142, 295}, {202, 335}}},
      {7, {{542, 55}, {582, 35}}}};
  // The lists are compared unsorted, so this also fixes the order in which features are stored,
  // including a polygon's outline before its hole.
  EXPECT_EQ(featuresOf(*document), expected);
  EXPECT_EQ(document->featureNames[1], "Crossing");  // the full name, in the editor's form
  ASSERT_EQ(document->labelCount, 2);
  EXPECT_EQ(document->labelText[1], "Harbour  Town");  // no comma in a label line
  EXPECT_FLOAT_EQ(document->labelLat[1], 39.51f);
  // The map holds longitudes west positive, so a place at 76.47 W is stored as +76.47.
  EXPECT_FLOAT_EQ(document->labelLon[1], 76.47f);
  EXPECT_EQ(document->labelShowRange[1], 8);
  EXPECT_EQ(document->labelText[2], "Mill");
}

// The fixture translated by GDAL itself, as a user's other data would come.
void translate(const std::filesystem::path& from, const std::filesystem::path& to,
               std::vector<std::string> options) {
  startGdal();
  DatasetHandle source(GDALDataset::Open(from.c_str(), GDAL_OF_VECTOR));
  // ASSERT macros return from the function they stand in, so they need a void function, and a
  // failure here ends only translate: the calling test goes on.
  ASSERT_TRUE(source);
  // The pointers in argv refer to the characters of the strings in options, so the loop must take
  // each string by reference; pointers into a loop copy would dangle. GDAL reads the list up to
  // the closing null pointer.
  std::vector<char*> argv;
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(nullptr);
  GDALVectorTranslateOptions* parsed = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
  // GDAL takes an array of source handles, here an array of one. The handle is borrowed from
  // source, which must therefore stay alive until the translation is done.
  GDALDatasetH handle = source.get();
  int usageError = 0;
  // With a path and a null destination dataset GDAL creates a new dataset at that path and returns
  // it for the caller to close.
  GDALDatasetH result = GDALVectorTranslate(to.c_str(), nullptr, 1, &handle, parsed, &usageError);
  // The options are freed before the result is asserted, so they are released on the failing path
  // too.
  GDALVectorTranslateOptionsFree(parsed);
  ASSERT_NE(result, nullptr) << CPLGetLastErrorMsg();
  // Closing writes out whatever GDAL still buffers. Without it the import command could find an
  // incomplete file.
  GDALClose(result);
}

TEST(Import, TheSameDataAsShapefileOrInWebMercatorGivesTheSameMap) {
  ScratchDirectory scratch;
  const auto fixture = (Fixtures / "box_test.geojson").string();
  // A Shapefile holds one kind of geometry: lines, areas and places in three files.
  const auto shapes = scratch.path() / "shapes";
  // The directory is made first so that the three Shapefiles land together and can be passed to
  // import as a single source.
  std::filesystem::create_directory(shapes);
  translate(fixture, shapes / "lines.shp",
            {"-where", "OGR_GEOMETRY IN ('LINESTRING','MULTILINESTRING')", "-nlt", "MULTILINESTRING"});
  translate(fixture, shapes / "areas.shp", {"-where", "OGR_GEOMETRY='POLYGON'"});
  translate(fixture, shapes / "places.shp", {"-where", "OGR_GEOMETRY='POINT'"});
  // Coordinates in this copy are metres and not degrees, so the map can only match if import
  // converts them from the source's reference system.
  const auto mercator = scratch.path() / "mercator.geojson";
  translate(fixture, mercator, {"-t_srs", "EPSG:3857"});

  std::vector<std::vector<ExpectedFeature>> maps;
  std::vector<std::vector<std::string>> labels;
  // The untouched fixture comes first and is the reference at index 0, so later indices in maps
  // and labels must follow this order. Output names use maps.size() before the new entry is
  // pushed, giving M0, M1 and M2.
  for (const std::string& source : {fixture, shapes.string(), mercator.string()}) {
    const auto out = scratch.path() / ("M" + std::to_string(maps.size()) + ".MAP");
    const VikomapRun run = runCommand(importArguments({source}, out, FixtureRules));
    ASSERT_EQ(run.status, 0) << source << ": " << run.err;
    const auto document = readMap(out);
    maps.push_back(featuresOf(*document));
    // The reference is sorted as well, so the comparison below ignores order.
    std::sort(maps.back().begin(), maps.back().end());  // a directory's layers come in any order
    labels.push_back(labelLinesOf(*document));
    std::sort(labels.back().begin(), labels.back().end());
  }
  EXPECT_EQ(maps[1], maps[0]) << "Shapefile";
  EXPECT_EQ(maps[2], maps[0]) << "EPSG:3857";
  EXPECT_EQ(labels[1], labels[0]) << "Shapefile";
  EXPECT_EQ(labels[2], labels[0]) << "EPSG:3857";
}

TEST(Import, AGpxTrackBecomesOneFeature) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "RUN.MAP";
  const VikomapRun run = runCommand(importArguments({(Fixtures / "track.gpx").string()}, out, {}));
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole list is compared, so the track must arrive as one feature of the default colour,
  // without its points turning up as further features.
  const std::vector<ExpectedFeature> expected = {
      {7, {{102, 255}, {162, 235}, {202, 195}, {282, 175}, {342, 135}}}};
  EXPECT_EQ(featuresOf(*readMap(out)), expected);
}

// Three long wiggly lines through the box, written as GeoJSON.
std::filesystem::path writeWigglyLines(const std::filesystem::path& directory) {
  const auto path = directory / "wiggly.geojson";
  std::ofstream file(path);
  file << "{\"type\":\"FeatureCollection\",\"features\":[";
  // Each line runs from 76.64 W to about 76.361 W and stays between 39.44 N and 39.54 N, all
  // inside the fixture box, so clipping removes nothing and all 1200 points count against the
  // budget.
  for (int line = 0; line < 3; ++line) {
    file << (line ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
         << "{\"type\":\"LineString\",\"coordinates\":[";
    // The step of 0.0007 degrees is 1.4 pixels. The stream prints six significant digits, so
    // longitudes and latitudes are rounded to 0.0001 degrees, a fifth of a pixel.
    for (int k = 0; k < 400; ++k)
      file << (k ? "," : "") << "[" << -76.64 + 0.0007 * k << ","
           << 39.45 + 0.04 * line + 0.01 * std::sin(k * 0.7 + line) << "]";
    file << "]}}";
  }
  file << "]}";
  return path;
}

TEST(Import, ThePointBudgetHoldsExactlyAndKeepsEndPoints) {
  ScratchDirectory scratch;
  const auto source = writeWigglyLines(scratch.path()).string();
  const auto full = scratch.path() / "FULL.MAP";
  const auto fitted = scratch.path() / "FIT.MAP";
  // The 1200 points fit the default of 3000 slots, so this map shows where the lines end when
  // nothing has to be dropped.
  ASSERT_EQ(runCommand(importArguments({source}, full, {})).status, 0);
  const VikomapRun run = runCommand(importArguments({source}, fitted, {"--points", "301"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("3 features in 301 of 301 slots"));
  const auto before = featuresOf(*readMap(full));
  const auto after = featuresOf(*readMap(fitted));
  // The document's pointCount is the number of slots in use, so the budget must be used up exactly
  // and not merely respected.
  EXPECT_EQ(readMap(fitted)->pointCount, 301);
  // Asserted and not just expected, since the loop below uses the same index in both lists.
  ASSERT_EQ(after.size(), 3u);
  for (std::size_t f = 0; f < after.size(); ++f) {
    EXPECT_EQ(after[f].points.front(), before[f].points.front());
    EXPECT_EQ(after[f].points.back(), before[f].points.back());
  }
}

TEST(Import, FeaturesPastWhatIsHeldWhileReadingAreFittedAndKeepTheirEnds) {
  // 500 lines of 100 points, each pixel apart: more slots than a read holds before fitting.
  ScratchDirectory scratch;
  const auto source = scratch.path() / "many.geojson";
  std::set<std::pair<int, int>> ends;  // the pixels each line starts and ends on
  {
    // The inner block closes the stream, which puts the last buffered text on disk before the
    // command reads the file.
    std::ofstream file(source);
    file << "{\"type\":\"FeatureCollection\",\"features\":[";
    // The lines start between 76.64 W and about 76.63 W, end near 76.39 W and lie between about
    // 39.418 N and 39.577 N, so the box clips none of them. Neighbouring points are 0.0025
    // degrees, or 5 pixels, apart in X.
    for (int line = 0; line < 500; ++line) {
      file << (line ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
           << "{\"type\":\"LineString\",\"coordinates\":[";
      for (int k = 0; k < 100; ++k)
        file << (k ? "," : "") << "[" << -76.64 + 0.0025 * k + 0.00002 * line << ","
             << 39.42 + 0.00031 * line + 0.002 * std::sin(k * 0.9 + line) << "]";
      file << "]}}";
    }
    file << "]}";
  }
  const auto full = scratch.path() / "FULL.MAP";
  // Even 18000 slots are too few for 50000 points, so this map is fitted as well. It serves only
  // as the source of end pixels, which fitting must leave alone.
  ASSERT_EQ(runCommand(importArguments({source.string()}, full, {"--points", "18000"})).status, 0);
  const auto out = scratch.path() / "MANY.MAP";
  const VikomapRun run = runCommand(importArguments({source.string()}, out, {}));
  ASSERT_EQ(run.status, 0) << run.err;
  // The fragments fix the slots used and the 50000 points read, but leave open how many points are
  // kept, which depends on the fitting.
  EXPECT_THAT(run.out, HasSubstr(" in 3000 of 3000 slots, 0 labels; kept "));
  EXPECT_THAT(run.out, HasSubstr(" of 50000 points (dropped "));
  for (const ExpectedFeature& feature : featuresOf(*readMap(full))) {
    ends.insert(feature.points.front());
    ends.insert(feature.points.back());
  }
  const auto fitted = featuresOf(*readMap(out));
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(fitted.empty());
  for (const ExpectedFeature& feature : fitted) {
    // Ends are looked up in a set and not by index, because the smaller map may hold fewer
    // features than the larger one.
    EXPECT_EQ(ends.count(feature.points.front()), 1u);
    EXPECT_EQ(ends.count(feature.points.back()), 1u);
  }
}

TEST(Import, AnAttributeFilterChoosesWhatIsRead) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "WATER.MAP";
  const VikomapRun run = runCommand(
      importArguments({(Fixtures / "box_test.geojson").string()}, out, {"--where", "kind = 'water'"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto features = featuresOf(*readMap(out));
  // That is the six features of the unfiltered import without the road.
  ASSERT_EQ(features.size(), 5u);  // the lake's outline and hole, the bay, the two creeks
  // The road used to come first, so with it gone the lake's outline leads, starting at the same
  // pixel as in the unfiltered map.
  EXPECT_EQ(features[0].points.front(), std::make_pair(102, 275));
}

TEST(Import, PastTheLabelLimitTheHighestRanksStay) {
  ScratchDirectory scratch;
  const auto source = scratch.path() / "places.geojson";
  {
    std::ofstream file(source);
    file << "{\"type\":\"FeatureCollection\",\"features\":[";
    // 37 and 205 have no common factor, so k * 37 mod 205 gives each rank from 0 to 204 exactly
    // once. Without ties it is certain which six labels go: 205 - 199 = 6. The points run from
    // 76.6 W to 76.396 W, all inside the box.
    for (int k = 0; k < 205; ++k)
      file << (k ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"text\":\"P" << k
           << "\",\"rank\":" << (k * 37) % 205 << "},\"geometry\":{\"type\":\"Point\","
           << "\"coordinates\":[" << -76.6 + 0.001 * k << ",39.5]}}";
    file << "]}";
  }
  const auto out = scratch.path() / "PLACES.MAP";
  const VikomapRun run = runCommand(
      importArguments({source.string()}, out, {"--label", "text", "--label-rank", "rank"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(", dropped 6 labels past 199\n"));
  const auto document = readMap(out);
  ASSERT_EQ(document->labelCount, 199);
  std::set<std::string> texts;
  for (int k = 1; k <= document->labelCount; ++k) texts.insert(document->labelText[k]);
  // Ranks 0 to 5 belong to the points k with 37 k mod 205 below 6: 0, 133, 61, 194, 122, 50.
  for (const char* dropped : {"P0", "P133", "P61", "P194", "P122", "P50"})
    EXPECT_EQ(texts.count(dropped), 0u) << dropped;
  // P0 has rank 0 and is dropped, so P1 leads. Sorted by rank the first would be P72, which has
  // rank 204.
  EXPECT_EQ(document->labelText[1], "P1");  // kept in the sources' order
}

TEST(Import, EastOfGreenwichTheMapsLongitudesAreNegative) {
  ScratchDirectory scratch;
  const auto source = scratch.path() / "spree.geojson";
  // The temporary stream is destroyed at the end of this statement, so the file is complete before
  // the import starts.
  std::ofstream(source) << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                           "\"properties\":{},\"geometry\":{\"type\":\"LineString\","
                           "\"coordinates\":[[13.4,52.5],[13.45,52.52]]}}]}";
  const auto out = scratch.path() / "SPREE.MAP";
  const VikomapRun run = runCommand({"import", source.string(), "--centre", "52.5N,13.4E",
                                     "--radius", "5", "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = readMap(out);
  // The west edge lies at 13.20835 E, stored west positive; the centre is 383 pixels east of it.
  EXPECT_FLOAT_EQ(document->header.originLon, -13.20835f);
  EXPECT_FLOAT_EQ(document->header.mapCentreLon, -13.4f);
  // The line starts at the box's centre, hence row 175. Its end lies 0.05 degrees east and 0.02
  // degrees north, at 2000 pixels per degree 100 columns right and 40 rows up: 383 + 100 = 483 and
  // 175 - 40 = 135.
  const std::vector<ExpectedFeature> expected = {{7, {{383, 175}, {483, 135}}}};
  EXPECT_EQ(featuresOf(*document), expected);
}

struct SampleCase {
  const char* name;
  const char* sample;
  std::vector<const char*> exported;  // the first is the export's OUT
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }

class SampleRoundTrip : public ::testing::TestWithParam<SampleCase> {};

// The sample itself is passed to --like, so the import takes its box from the original and pixels
// can be compared directly. The label range is read from the exported show_range field here, not
// given as a number.
TEST_P(SampleRoundTrip, ExportThenImportInTheSameBoxGivesTheSameMap) {
  ScratchDirectory scratch;
  const auto sample = samplePath(GetParam().sample);
  const auto exported = scratch.path() / GetParam().exported[0];
  ASSERT_EQ(runCommand({"export", sample.string(), exported.string()}).status, 0);
  const auto back = scratch.path() / "BACK.MAP";
  std::vector<std::string> arguments = {"import"};
  for (const char* file : GetParam().exported) arguments.push_back((scratch.path() / file).string());
  for (const char* argument : {"--like", "", "--out", "", "--label", "text", "--label-range", "show_range"})
    arguments.push_back(argument);
  // The two paths replace the empty strings in the list above. They are counted from the end
  // because the number of sources varies: of the last eight arguments, the value of --like is
  // seventh from the end and that of --out fifth. Adding an option to that list shifts both
  // positions.
  arguments[arguments.size() - 7] = sample.string();
  arguments[arguments.size() - 5] = back.string();
  const VikomapRun run = runCommand(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto original = readMap(sample);
  const auto imported = readMap(back);
  const auto before = featuresOf(*original);
  const auto after = featuresOf(*imported);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t f = 0; f < after.size(); ++f) {
    EXPECT_EQ(after[f].colour, before[f].colour) << "feature " << f;
    // The number of points must match exactly, so nothing may be merged or dropped on the way; it
    // also keeps the index below in range.
    ASSERT_EQ(after[f].points.size(), before[f].points.size()) << "feature " << f;
    for (std::size_t k = 0; k < after[f].points.size(); ++k) {
      // One pixel of difference is allowed, since a position goes from pixels to degrees and back
      // and is rounded again.
      EXPECT_LE(std::abs(after[f].points[k].first - before[f].points[k].first), 1);
      EXPECT_LE(std::abs(after[f].points[k].second - before[f].points[k].second), 1);
    }
  }
  EXPECT_EQ(labelLinesOf(*imported), labelLinesOf(*original));
}

// The Shapefile row gives import two sources, lines first and then labels, because that format
// keeps them in separate files.
INSTANTIATE_TEST_SUITE_P(Samples, SampleRoundTrip,
                         ::testing::Values(SampleCase{"AsciiThroughGeoJson", "DEMO.MAP", {"d.geojson"}},
                                           SampleCase{"CompressedThroughGeoPackage", "DEMOC.MAP",
                                                      {"d.gpkg"}},
                                           SampleCase{"AsciiThroughShapefile", "DEMO.MAP",
                                                      {"d.shp", "d_labels.shp"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Import, FourMapsTakeTheConvertersGridAndTags) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "EAST.MAP";
  const VikomapRun run = runCommand(importArguments({(Fixtures / "box_test.geojson").string()},
                                                    out, {"--maps", "4", "--encoding", "fixed"}));
  ASSERT_EQ(run.status, 0) << run.err;
  // The name after --out is only a pattern here: the grid tag goes in before the extension, and
  // EAST.MAP itself must not appear.
  EXPECT_EQ(directoryNames(scratch.path()),
            (std::set<std::string>{"EASTne.MAP", "EASTnw.MAP", "EASTse.MAP", "EASTsw.MAP"}));
  // In the converter's form each map's header is the converter's for the same grid map.
  const float mapRadius = mapRadiusFor(5);
  const MapBox box = computeMapBox(mapRadius, 39.5f);
  // The centre's longitude is passed east positive, as on the command line, and must match
  // FixtureBox just as the radius 5 above does.
  for (const GridMap& grid : gridMaps(39.5f, -76.5f, "EAST", box, 4)) {
    std::string expected;
    for (const std::string& line :
         mapHeaderLines(box, mapRadius, grid.mapCentreLat, grid.mapCentreLon,
                        "EAST" + grid.gridTag + ".dat"))
      expected += line + "\r\n";
    // Only as many bytes as the expected header has are compared, since the rest of the map
    // follows it. Each header line must end in CR LF, as built above.
    EXPECT_EQ(readFileBytes(scratch.path() / ("EAST" + grid.gridTag + ".MAP")).substr(0, expected.size()),
              expected)
        << grid.gridTag;
  }
}

// FIXTURE in the arguments also stands for a path, that of the hand-made GeoJSON. Rows that leave
// out status expect 1, a command line that parses but is refused later.
struct ImportRefusal {
  const char* name;
  std::vector<std::string> arguments;  // after "import"; OUT.MAP is the map in the scratch
  const char* error;
  int status = 1;                      // 2: the command line does not parse
};

void PrintTo(const ImportRefusal& c, std::ostream* out) { *out << c.name; }

class ImportRefuses : public ::testing::TestWithParam<ImportRefusal> {};

TEST_P(ImportRefuses, WithOneLineAndWritesNothing) {
  ScratchDirectory scratch;
  std::vector<std::string> arguments = {"import"};
  // The placeholders are replaced here and not in the table, because the scratch directory exists
  // only while a test runs.
  for (const std::string& argument :
       substituted(GetParam().arguments, {{"OUT.MAP", (scratch.path() / "OUT.MAP").string()},
                                          {"FIXTURE", (Fixtures / "box_test.geojson").string()}}))
    arguments.push_back(argument);
  expectRefusal(arguments, GetParam().error, scratch.path(), GetParam().status);
}

// A complete and valid set of options, so that in rows built on it the source or the added option
// is the one thing to be refused.
const std::vector<std::string> Good = {"--centre", "39.5,-76.5", "--radius", "5", "--out", "OUT.MAP"};
// Puts the sources before the good options and the extra ones after them: goodWith({"FIXTURE"},
// {"--maps", "2"}) gives FIXTURE, --centre 39.5,-76.5, --radius 5, --out OUT.MAP, --maps 2. Both
// lists are taken by value, and first is extended into the result.
std::vector<std::string> goodWith(std::vector<std::string> first, std::vector<std::string> more) {
  first.insert(first.end(), Good.begin(), Good.end());
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Rows about the centre, the radius or a box elsewhere spell out all their arguments, since
// goodWith would give those options a second time. The two rows with status 2 are refused while
// the command line is parsed, before any source matters.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ImportRefuses,
    ::testing::Values(
        ImportRefusal{"SourceDoesNotOpen", goodWith({"/nonexistent/roads.geojson"}, {}),
                      "cannot open /nonexistent/roads.geojson as vector data"},
        ImportRefusal{"NoSuchLayer", goodWith({"FIXTURE"}, {"--layer", "rivers"}),
                      "no layer \"rivers\" in the sources"},
        ImportRefusal{"RuleWithoutColour", goodWith({"FIXTURE"}, {"--colour", "kind=road"}),
                      "bad --colour rule \"kind=road\" (give FIELD=VALUE:COLOUR)"},
        ImportRefusal{"RuleWithBadColour", goodWith({"FIXTURE"}, {"--colour", "kind=road:pink"}),
                      "bad colour in --colour rule \"kind=road:pink\""},
        ImportRefusal{"RuleOnMissingField", goodWith({"FIXTURE"}, {"--colour", "class=1:4"}),
                      "no field \"class\" (--colour) in the layers read"},
        ImportRefusal{"RankOnMissingField", goodWith({"FIXTURE"}, {"--rank", "class"}),
                      "no field \"class\" (--rank) in the layers read"},
        ImportRefusal{"AscendingWithoutRank", goodWith({"FIXTURE"}, {"--rank-ascending"}),
                      "--rank-ascending requires --rank", 2},
        ImportRefusal{"BadFilter", goodWith({"FIXTURE"}, {"--where", "kind =="}),
                      "the --where filter \"kind ==\" does not work on"},
        ImportRefusal{"LatitudePast80",
                      {"FIXTURE", "--centre", "80.5,-76.5", "--radius", "5", "--out", "OUT.MAP"},
                      "the centre's latitude 80.5 is beyond 80 degrees"},
        ImportRefusal{"MalformedCentre",
                      {"FIXTURE", "--centre", "39.5", "--radius", "5", "--out", "OUT.MAP"},
                      "bad --centre \"39.5\""},
        ImportRefusal{"RadiusZero",
                      {"FIXTURE", "--centre", "39.5,-76.5", "--radius", "0", "--out", "OUT.MAP"},
                      "bad --radius \"0\" (give nautical miles above 0)"},
        ImportRefusal{"NothingInside",
                      {"FIXTURE", "--centre", "10,10", "--radius", "5", "--out", "OUT.MAP"},
                      "nothing from the sources falls inside the box of"},
        ImportRefusal{"NoMapCountOfTwo", goodWith({"FIXTURE"}, {"--maps", "2"}), "--maps", 2}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
