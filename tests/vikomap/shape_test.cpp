// What import does to the shape of what it reads: ways of one street chained, borders that areas
// share kept once (and still meeting after fitting), a line that touches itself at the box's edge
// kept whole, and --rank choosing the Features that stay.
#include <fstream>
#include <map>
#include <ostream>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "vikomap/map_features.h"
#include "vikomap/vector_import.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Builds a Feature from plain pixel pairs. Name and colour have defaults, so rows that leave both
// out get Features that match in both, and a row spells out only the difference it is about.
MapFeature feature(const Pixels& pixels, const char* name = "a", int colour = 7) {
  MapFeature made;
  made.name = name;
  made.colour = colour;
  // The casts are needed because a braced initialiser refuses to narrow int to 16 bits; the
  // coordinates in the cases must therefore fit that range, and may be negative.
  for (const auto& [x, y] : pixels)
    made.points.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
  return made;
}

// Reduces a Feature to its points as pairs, which compare and print without further help. Name,
// colour and joints drop out of the comparison.
Pixels pixelsOf(const MapFeature& made) {
  Pixels pixels;
  for (const MapPixel& point : made.points) pixels.emplace_back(point.x, point.y);
  return pixels;
}

struct ChainCase {
  const char* name;
  std::vector<MapFeature> lines;
  std::vector<Pixels> chained;
};

// GoogleTest finds this overload through the argument's namespace and shows the row by its name
// when a test fails, instead of dumping the struct's bytes.
void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

class Chaining : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chaining, JoinsLinesOfOneColourAndNameEndToEnd) {
  // chainLines works in place and the parameter is const, so it gets a copy. The comparison below
  // is strict about the order of the lines and the direction of each one's points.
  std::vector<MapFeature> lines = GetParam().lines;
  chainLines(lines);
  std::vector<Pixels> chained;
  for (const MapFeature& line : lines) chained.push_back(pixelsOf(line));
  EXPECT_EQ(chained, GetParam().chained);
}

// Sets the mark that keeps a line out of chaining, even where name, colour and an end all match.
MapFeature drawn(MapFeature made) {
  made.asDrawn = true;
  return made;
}

// In the fork row two lines start at (10, 0), where the first one ends. The one read first, to
// (20, 9), is joined and the straight one stays alone. In the last row the second line touches the
// closed ring at (0, 0) and the drawn line at (-10, 0), yet joins neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, Chaining,
    ::testing::Values(
        // Read out of order and either way round: continued at the end, then at the start.
        ChainCase{"OutOfOrderAndTurned",
                  {feature({{20, 0}, {30, 0}}), feature({{20, 0}, {10, 0}}), feature({{40, 0}, {30, 0}})},
                  {{{10, 0}, {20, 0}, {30, 0}, {40, 0}}}},
        ChainCase{"OtherNameOrColourStays",
                  {feature({{0, 0}, {10, 0}}), feature({{10, 0}, {20, 0}}, "b"),
                   feature({{10, 0}, {20, 5}}, "a", 4)},
                  {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{10, 0}, {20, 5}}}},
        ChainCase{"AForkTakesTheFirstRead",
                  {feature({{0, 0}, {10, 0}}), feature({{10, 0}, {20, 9}}), feature({{10, 0}, {20, 0}})},
                  {{{0, 0}, {10, 0}, {20, 9}}, {{10, 0}, {20, 0}}}},
        ChainCase{"ClosedAndDrawnStay",
                  {feature({{0, 0}, {10, 0}, {0, 5}, {0, 0}}), feature({{0, 0}, {-10, 0}}),
                   drawn(feature({{-10, 0}, {-20, 0}}))},
                  {{{0, 0}, {10, 0}, {0, 5}, {0, 0}}, {{0, 0}, {-10, 0}}, {{-10, 0}, {-20, 0}}}}),
    [](const auto& row) { return std::string(row.param.name); });

// The joints are indices from 0 into the kept points of the same Feature, one list for each
// Feature that remains. They name inner points where a border that another Feature lost comes to
// its end; the Feature's own first and last points are not listed.
struct ShareCase {
  const char* name;
  std::vector<MapFeature> areas;
  std::vector<Pixels> kept;
  std::vector<std::vector<std::uint32_t>> joints;
};

void PrintTo(const ShareCase& c, std::ostream* out) { *out << c.name; }

class SharedBorders : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SharedBorders, AreKeptOnceWithJointsWhereTheyEnd) {
  std::vector<MapFeature> areas = GetParam().areas;
  // This can shorten the vector as well as the Features in it: an area whose whole outline is
  // already held by another disappears, so kept may have fewer entries than areas.
  shareBorders(areas);
  std::vector<Pixels> kept;
  std::vector<std::vector<std::uint32_t>> joints;
  for (const MapFeature& area : areas) {
    kept.push_back(pixelsOf(area));
    joints.push_back(area.joints);
  }
  EXPECT_EQ(kept, GetParam().kept);
  EXPECT_EQ(joints, GetParam().joints);
}

// In the first row the right square drops the segment from (10, 0) to (10, 10) and becomes an open
// line of four points. The left one stays a closed ring but now begins at (10, 10), which puts the
// border's other end, (10, 0), at index 1: hence the joint 1. The names there differ, so unlike
// chaining, sharing looks at the colour but not the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedBorders,
    ::testing::Values(
        // Two squares side by side, both anticlockwise: the right one loses the middle border
        // and goes on from its end to its start; the left keeps it, turned to begin where it does.
        ShareCase{"TwoSquares",
                  {feature({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}),
                   feature({{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}, "b")},
                  {{{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}, {{10, 10}, {20, 10}, {20, 0}, {10, 0}}},
                  {{1}, {}}},
        // An island inside a hole of the same outline, read from another corner: one ring.
        ShareCase{"Enclave",
                  {feature({{5, 5}, {5, 8}, {8, 8}, {5, 5}}), feature({{8, 8}, {5, 8}, {5, 5}, {8, 8}}, "b")},
                  {{{5, 5}, {5, 8}, {8, 8}, {5, 5}}},
                  {{}}},
        ShareCase{"OtherColoursDrawTheirOwn",
                  {feature({{0, 0}, {0, 10}, {10, 10}}), feature({{10, 10}, {0, 10}, {0, 0}}, "b", 4)},
                  {{{0, 0}, {0, 10}, {10, 10}}, {{10, 10}, {0, 10}, {0, 0}}},
                  {{}, {}}},
        // A line along part of an outline: the outline keeps it, the line keeps the rest.
        ShareCase{"LineAlongAnOutline",
                  {feature({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), feature({{5, 20}, {10, 10}, {10, 0}})},
                  {{{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}, {{5, 20}, {10, 10}}},
                  {{1}, {}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Sources in the fixtures' box: 39.5 N 76.5 W, radius 5, 2000 pixels per degree, origin
// 39.5875 N 76.6512 W; written in pixels of the map.
const std::vector<std::string> Box = {"--centre", "39.5,-76.5", "--radius", "5"};

// Turns map pixels into a GeoJSON position, longitude first. X grows to the east and is added, Y
// grows to the south and is subtracted: (200, 0) becomes -76.5512, 39.5875. Ten significant digits
// matter because the default of six would round to 0.0001 degree, a fifth of a pixel, and some
// cases depend on tenths of a pixel.
std::string place(double x, double y) {
  std::ostringstream text;
  text.precision(10);
  text << "[" << -76.6512 + x / 2000 << "," << 39.5875 - y / 2000 << "]";
  return text.str();
}

std::string coordinates(const std::vector<std::pair<double, double>>& points) {
  std::string text = "[";
  for (std::size_t k = 0; k < points.size(); ++k)
    text += (k ? "," : "") + place(points[k].first, points[k].second);
  return text + "]";
}

// The properties are pasted into the file as they stand, without their braces, so they must be
// valid JSON members separated by commas. The points of a Polygon must already be closed, since
// nothing repeats the first one.
struct Record {
  std::string properties;  // JSON members
  std::string type;        // LineString or Polygon
  std::vector<std::pair<double, double>> points;
};

// A Polygon's coordinates are a list of rings, so its single ring gets one more pair of brackets
// than a line. The stream closes on return, which lets a caller pass the returned path straight to
// import.
std::filesystem::path writeSource(const std::filesystem::path& path, const std::vector<Record>& records) {
  std::ofstream file(path);
  file << "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t k = 0; k < records.size(); ++k) {
    const std::string points = coordinates(records[k].points);
    file << (k ? ",\n" : "") << "{\"type\":\"Feature\",\"properties\":{" << records[k].properties
         << "},\"geometry\":{\"type\":\"" << records[k].type << "\",\"coordinates\":"
         << (records[k].type == "Polygon" ? "[" + points + "]" : points) << "}}";
  }
  file << "]}";
  return path;
}

struct Imported {
  VikomapRun run;
  std::vector<MapFeature> features;
};

// Writes the map beside the source, so the source has to lie in a scratch directory. Options in
// more come after the fixed box and output.
Imported import(const std::filesystem::path& source, const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"import", source.string()};
  arguments.insert(arguments.end(), Box.begin(), Box.end());
  const auto out = source.parent_path() / "OUT.MAP";
  arguments.insert(arguments.end(), {"--out", out.string()});
  arguments.insert(arguments.end(), more.begin(), more.end());
  Imported imported{runCommand(arguments), {}};
  // After a failed run there may be no map to read, so features stays empty; callers assert the
  // status before they look at it.
  if (imported.run.status == 0) {
    imported.features = mapFeatures(*readMap(out));
  }
  return imported;
}

TEST(Shape, FiftyWaysOfOneStreetAreOneFeatureOfFiftyOnePoints) {
  ScratchDirectory scratch;
  std::vector<Record> records;
  for (int way = 0; way < 50; ++way) {
    // 17 and 50 have no common factor, so k takes each value from 0 to 49 once, in the order 0,
    // 17, 34, 1 and so on. Way 0 is also k 0 and is not turned, so the chain runs from x 20 to x
    // 520.
    const int k = (way * 17) % 50;  // out of order, every other one turned round
    std::vector<std::pair<double, double>> points = {{20 + 10 * k, 100 + (k % 3)}, {30 + 10 * k, 100 + ((k + 1) % 3)}};
    if (way % 2) std::swap(points[0], points[1]);
    records.push_back({"\"name\":\"Main St\"", "LineString", points});
  }
  // Begins exactly at Main St's last point, (520, 102), so only its other name keeps it from being
  // chained.
  records.push_back({"\"name\":\"Side St\"", "LineString", {{520, 100 + (50 % 3)}, {520, 300}}});
  const Imported imported = import(writeSource(scratch.path() / "street.geojson", records), {});
  ASSERT_EQ(imported.run.status, 0) << imported.run.err;
  // The slots are 51 + 2 points, one for each of the 2 features and one more: 56.
  EXPECT_THAT(imported.run.out, HasSubstr(": 2 features in 56 of 3000 slots"));
  ASSERT_EQ(imported.features.size(), 2u);
  EXPECT_EQ(imported.features[0].points.size(), 51u);
  EXPECT_EQ(imported.features[0].points.front().x, 20);
  EXPECT_EQ(imported.features[0].points.back().x, 520);
}

// Six areas of 3 x 2 cells of 150 pixels whose borders zigzag, each border in both its areas.
std::vector<Record> boroughMosaic() {
  // Makes 11 points from corner a to corner b. Odd points are pushed 4 to 8 pixels sideways, while
  // even ones, both ends included, stay on the straight line so that borders meet exactly at the
  // corners. From (0, 0) to (0, 1), point 1 has tooth 5 and lands on (45, 55). The teeth depend on
  // a and on the direction, so swapping the corners would give another zigzag.
  const auto border = [](std::pair<int, int> a, std::pair<int, int> b) {
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k <= 10; ++k) {
      const double t = k / 10.0, tooth = k % 2 ? 4 + (a.first * 7 + a.second * 3 + k) % 5 : 0;
      const double dx = b.first - a.first, dy = b.second - a.second;
      points.push_back({50 + 150 * (a.first + t * dx) - dy * tooth, 40 + 150 * (a.second + t * dy) + dx * tooth});
    }
    return points;
  };
  std::vector<Record> records;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const std::pair<int, int> corners[] = {{column, row}, {column, row + 1}, {column + 1, row + 1}, {column + 1, row}};
      std::vector<std::pair<double, double>> ring;
      for (int side = 0; side < 4; ++side) {
        const auto a = corners[side], b = corners[(side + 1) % 4];
        // Every border is made from its smaller corner, so both areas hold the same points.
        std::vector<std::pair<double, double>> points = a < b ? border(a, b) : border(b, a);
        // Pairs compare by column, then row, so the third and fourth sides run from the larger
        // corner and are turned back here to carry the ring on.
        if (b < a) std::reverse(points.begin(), points.end());
        // Later sides skip their first point, which the ring already ends with. A ring thus has 11
        // + 3 * 10 = 41 points, and its last equals its first.
        ring.insert(ring.end(), points.begin() + (ring.empty() ? 0 : 1), points.end());
      }
      records.push_back({"\"name\":\"borough " + std::to_string(records.size()) + "\"", "Polygon", ring});
    }
  return records;
}

struct MosaicCase {
  const char* name;
  const char* points;
};

void PrintTo(const MosaicCase& c, std::ostream* out) { *out << c.name; }

class Mosaic : public ::testing::TestWithParam<MosaicCase> {};

TEST_P(Mosaic, DrawsEachBorderOnceAndItsAreasStillMeet) {
  ScratchDirectory scratch;
  const Imported imported = import(writeSource(scratch.path() / "mosaic.geojson", boroughMosaic()),
                                   {"--points", GetParam().points});
  ASSERT_EQ(imported.run.status, 0) << imported.run.err;
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> segments;
  std::map<std::pair<int, int>, int> uses;  // how many Features hold a pixel
  for (const MapFeature& line : imported.features) {
    // A set, so that a closed ring counts its shared first and last pixel once and uses holds the
    // number of Features at a pixel, not the number of visits.
    std::set<std::pair<int, int>> own;
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      own.insert({line.points[k].x, line.points[k].y});
      if (k == 0) continue;
      std::pair<int, int> a{line.points[k - 1].x, line.points[k - 1].y}, b{line.points[k].x, line.points[k].y};
      // Puts both ends in a fixed order, so a segment drawn again in the opposite direction is
      // still caught as a repeat.
      if (b < a) std::swap(a, b);
      EXPECT_TRUE(segments.insert({a, b}).second) << "drawn twice: " << a.first << "," << a.second;
    }
    for (const auto& pixel : own) ++uses[pixel];
  }
  // An open line ends where the border it lost begins: on a point of another Feature.
  for (const MapFeature& line : imported.features)
    for (const MapPixel& end : {line.points.front(), line.points.back()})
      if (line.points.front().x != line.points.back().x || line.points.front().y != line.points.back().y) {
        // The line itself accounts for one use, so a second one has to come from another Feature.
        // This must also hold with 60 slots, where the 183 of the whole mosaic have to be cut
        // down.
        EXPECT_GE(uses[std::make_pair(end.x, end.y)], 2) << end.x << "," << end.y;
      }
}

INSTANTIATE_TEST_SUITE_P(Budgets, Mosaic,
                         ::testing::Values(MosaicCase{"Whole", "3000"}, MosaicCase{"Fitted", "60"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The grid has 4 * 2 upright and 3 * 3 level borders, 17 in all. The 176 points plus 6 features
// plus one make 183 slots; six full rings of 41 points would take 253.
TEST(Shape, TheMosaicTakesEachBorderOnce) {
  ScratchDirectory scratch;
  const Imported imported = import(writeSource(scratch.path() / "mosaic.geojson", boroughMosaic()), {});
  ASSERT_EQ(imported.run.status, 0) << imported.run.err;
  // 17 borders of 10 segments: 170 segments and the areas' 6 lines hold 176 points.
  EXPECT_THAT(imported.run.out, HasSubstr(": 6 features in 183 of 3000 slots"));
}

struct TouchCase {
  const char* name;
  const char* properties;
  std::vector<std::pair<double, double>> points;
  Pixels expected;
};

void PrintTo(const TouchCase& c, std::ostream* out) { *out << c.name; }

class SelfTouching : public ::testing::TestWithParam<TouchCase> {};

TEST_P(SelfTouching, AtTheBoxEdgeStaysOneFeature) {
  ScratchDirectory scratch;
  const Imported imported = import(
      writeSource(scratch.path() / "touch.geojson", {{GetParam().properties, "LineString", GetParam().points}}), {});
  ASSERT_EQ(imported.run.status, 0) << imported.run.err;
  // The part outside the box is cut away, and the pieces before and after it must come back as one
  // Feature rather than two.
  ASSERT_EQ(imported.features.size(), 1u) << imported.run.out;
  EXPECT_EQ(pixelsOf(imported.features[0]), GetParam().expected);
}

// North of the edge Y is negative, so the points at -40 and -10 fall away. In the first two rows
// both visits to (200, 0) collapse into one point. In the last, 200.2 and 199.9 both round to 200,
// so the two crossings become one (200, 0), while the way there and back through (200, 20) is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, SelfTouching,
    ::testing::Values(
        // Out across the north edge at (200, 0), a loop outside, and back in through it.
        TouchCase{"ThroughOnePoint", "\"name\":\"loop\"",
                  {{100, 50}, {200, 0}, {250, -40}, {150, -40}, {200, 0}, {300, 60}},
                  {{100, 50}, {200, 0}, {300, 60}}},
        // The same as vikomap's own export writes it (not chained with other lines).
        TouchCase{"AsExported", "\"name\":\"loop\",\"colour\":4",
                  {{100, 50}, {200, 0}, {250, -40}, {150, -40}, {200, 0}, {300, 60}},
                  {{100, 50}, {200, 0}, {300, 60}}},
        // Out and back in across the edge within one pixel.
        TouchCase{"WithinAPixel", "\"colour\":4",
                  {{100, 50}, {200.2, 20}, {200.2, -10}, {199.9, -10}, {199.9, 20}, {300, 60}},
                  {{100, 50}, {200, 20}, {200, 0}, {200, 20}, {300, 60}}}),
    [](const auto& row) { return std::string(row.param.name); });

struct RankCase {
  const char* name;
  std::vector<std::string> options;
  std::set<std::string> kept;
};

void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }

class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, ChoosesTheFeaturesThatStay) {
  ScratchDirectory scratch;
  // Three straight roads; 7 slots hold two.
  const std::vector<Record> roads = {
      {"\"name\":\"lane\",\"class\":1", "LineString", {{10, 100}, {500, 100}}},
      {"\"name\":\"avenue\",\"class\":3", "LineString", {{10, 200}, {60, 200}}},
      {"\"name\":\"road\",\"class\":2", "LineString", {{10, 300}, {200, 300}}},
      {"\"name\":\"track\"", "LineString", {{10, 330}, {400, 330}}}};
  // Two points each for two roads, one slot for each road and one more make 7, so a third road
  // cannot fit.
  std::vector<std::string> options = {"--points", "7"};
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  const Imported imported = import(writeSource(scratch.path() / "roads.geojson", roads), options);
  ASSERT_EQ(imported.run.status, 0) << imported.run.err;
  std::set<std::string> kept;
  // Compares only the part of the name before the first space; where there is none, find gives
  // npos and substr takes the whole name.
  for (const MapFeature& road : imported.features) kept.insert(road.name.substr(0, road.name.find(' ')));
  EXPECT_EQ(kept, GetParam().kept);
}

// Without a rank the longest stay: lane with 490 pixels and track with 390, ahead of road with 190
// and avenue with 50. By class the order is 3, 2 or 1, 2, and track, which has no class, loses its
// place in both directions despite its length.
INSTANTIATE_TEST_SUITE_P(
    Options, Ranking,
    ::testing::Values(RankCase{"LargestWithoutRank", {}, {"lane", "track"}},
                      RankCase{"HighestFirst", {"--rank", "class"}, {"avenue", "road"}},
                      RankCase{"LowestFirst", {"--rank", "class", "--rank-ascending"}, {"lane", "road"}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
