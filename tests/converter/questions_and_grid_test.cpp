/*
 * Checks how the typed answers turn into the geometry and names of the maps. A radius text gives a
 * detail level and a warning, and the radius must also leave header lines that fit the map file.
 * The radius with its margin and the centre latitude give a box through computeMapBox, and
 * gridMaps takes that box, the centre and the result name to place and name one, four or nine
 * maps.
 */
#include "converter/questions_and_grid.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(DetailLevel, LevelAndWarningByRadiusText) {
  struct Row {
    const char* text;
    int level;
    RadiusWarning warning;
  };
  // Without a sign the level is 211 up to radius 2, 210 above that and 209 from 8 on. A leading
  // plus raises it by one and a minus lowers it by one, within 209 to 211: "+20" gives 210, while
  // "-10" stays at 209. The sign counts only as the first character, so " -1" is treated like "1".
  // In "-1" the minus also silences the warning that "1" gets.
  const Row rows[] = {
      {"5", 210, RadiusWarning::none},        {"20", 209, RadiusWarning::tooLarge},
      {"+20", 210, RadiusWarning::tooLarge},  {"1", 211, RadiusWarning::tooSmall},
      {"-1", 210, RadiusWarning::none},       {"-10", 209, RadiusWarning::none},
      {"-1.5", 210, RadiusWarning::none},     {"+1.5", 211, RadiusWarning::tooSmall},
      {"16", 209, RadiusWarning::none},       {"8", 209, RadiusWarning::none},
      {"7.9", 210, RadiusWarning::none},      {"2", 211, RadiusWarning::tooSmall},
      {"2.1", 210, RadiusWarning::none},      {"+5", 211, RadiusWarning::none},
      {" -1", 211, RadiusWarning::tooSmall},  {"  +5", 210, RadiusWarning::none},
  };
  for (const Row& row : rows) {
    const std::string text = row.text;
    // std::stof skips leading blanks and takes the sign, so " -1" yields radius 1 although its
    // prefix is not a minus.
    const float radius = std::fabs(std::stof(text));
    const int prefix = detailPrefixOf(text);
    EXPECT_EQ(detailLevelFor(radius, prefix), row.level) << row.text;
    EXPECT_EQ(radiusWarningFor(radius, prefix), row.warning) << row.text;
  }
}

// The limits follow from the widths. Radius 0.1 gives 175 / 0.00175 = 100000 pixels per degree,
// one digit too many for the line. Radius 952 becomes 999.6 with the 1.05 margin and still fits,
// but 953 becomes 1000.65.
TEST(DetailLevel, RadiusMustFitTheMapFileHeader) {
  // Every header line of every grid map must stay 9 characters: the pixels per degree, the
  // radius, and near the pole the longitude of the origin, which grows with 1 / cos(latitude).
  const struct {
    float radius, lat, lon;
    bool fits;
  } rows[] = {{0, 39.5f, -76.5f, false},      {0.09f, 39.5f, -76.5f, false},
              {0.1f, 39.5f, -76.5f, false},   {0.11f, 39.5f, -76.5f, true},
              {5, 39.5f, -76.5f, true},       {952, 39.5f, -76.5f, true},
              {953, 39.5f, -76.5f, false},
              {5, 89.9983f, -76.5f, false},   {0.2f, 89.9983f, -76.5f, true},
              {5, 89.0f, -76.5f, true},       {5, -45.0f, -76.5f, true},
              {900, 39.5f, -180.0f, true}};
  for (const auto& row : rows)
    EXPECT_EQ(radiusFitsMapFile(row.radius, row.lat, row.lon), row.fits)
        << row.radius << " at " << row.lat << ", " << row.lon;
}

TEST(MapBox, RadiusFiveAtBaltimore) {
  const MapBox box = computeMapBox(1.05f * 5, 39.5f);
  EXPECT_FLOAT_EQ(1.05f * 5, 5.25f);
  // 5.25 minutes of latitude are 5.25 / 60 = 0.0875 degrees.
  EXPECT_FLOAT_EQ(box.halfHeightDegrees, 0.0875f);
  EXPECT_EQ(box.pixelsPerDegree, 2000);
  EXPECT_FLOAT_EQ(box.halfHeightMetres, 5.25f * 1854);
  // The box is 4/3 as wide as it is high: 5.25 x 4 / 3 = 7.
  EXPECT_FLOAT_EQ(box.halfWidthMetres, 7.0f * 1854);
  EXPECT_NEAR(box.halfWidthDegrees, 0.151196, 1e-6);
  // floor(320 / 0.151196 + .5) = 2116 screen pixels per degree of longitude.
  EXPECT_FLOAT_EQ(box.screenXScale, 2116.0f / 2000.0f);
}

// The map radius must stay 1.05 times the entry radius, because the grid test divides that margin
// out again.
ConverterRun baltimoreRun(const char* name) {
  ConverterRun run;
  run.resultName = name;
  run.enteredCentreLat = 39.5f;
  run.enteredCentreLon = -76.5f;
  run.entryRadius = 5;
  run.mapRadius = 5.25f;
  return run;
}

TEST(MapGrid, TagsNamesAndCentres) {
  const ConverterRun run = baltimoreRun("baltimore");
  const MapBox box = computeMapBox(run.mapRadius, run.enteredCentreLat);
  // Centres are spaced by the radius without its margin, so neighbouring boxes overlap: centres 10
  // minutes of latitude apart, with boxes reaching 5.25 minutes each way, share half a minute.
  const float dLat = box.halfHeightDegrees / 1.05f, dLon = box.halfWidthDegrees / 1.05f;
  struct Row {
    int count;
    int index;
    const char* name;
    float lat, lon;
  };
  // A single map keeps the whole name and gets two blanks where a grid map has its two-letter tag.
  // Four maps lie one step from the entered centre on both axes; nine lie zero or two steps away,
  // row by row from the north-west.
  const Row rows[] = {
      {1, 0, "baltimore  ", 39.5f, -76.5f},
      {4, 0, "baltimnw", 39.5f + dLat, -76.5f - dLon},
      {4, 1, "baltimne", 39.5f + dLat, -76.5f + dLon},
      {4, 2, "baltimsw", 39.5f - dLat, -76.5f - dLon},
      {4, 3, "baltimse", 39.5f - dLat, -76.5f + dLon},
      {9, 0, "baltimnw", 39.5f + 2 * dLat, -76.5f - 2 * dLon},
      {9, 1, "baltimnn", 39.5f + 2 * dLat, -76.5f},
      {9, 4, "baltimcc", 39.5f, -76.5f},
      {9, 5, "baltimee", 39.5f, -76.5f + 2 * dLon},
      {9, 8, "baltimse", 39.5f - 2 * dLat, -76.5f + 2 * dLon},
  };
  for (const Row& row : rows) {
    const std::vector<GridMap> maps = gridMaps(run.enteredCentreLat, run.enteredCentreLon, run.resultName, box, row.count);
    ASSERT_EQ(maps.size(), static_cast<std::size_t>(row.count));
    const GridMap& map = maps[static_cast<std::size_t>(row.index)];
    EXPECT_EQ(map.mapName, row.name) << row.count << " maps, map " << row.index + 1;
    // The tolerance allows for float rounding: near 76.5 neighbouring float values are about
    // 0.0000076 apart.
    EXPECT_NEAR(map.mapCentreLat, row.lat, 1e-5) << row.name;
    EXPECT_NEAR(map.mapCentreLon, row.lon, 1e-5) << row.name;
  }
  // The "nn" map lies 2 x entryRadius minutes of latitude north of the entered centre.
  EXPECT_NEAR((gridMaps(run.enteredCentreLat, run.enteredCentreLon, run.resultName, box, 9)[1].mapCentreLat - 39.5f) * 60, 10, 1e-3);
}

TEST(MapGrid, NineMapsOfAShortName) {
  const ConverterRun run = baltimoreRun("dc");
  const std::vector<GridMap> maps = gridMaps(run.enteredCentreLat, run.enteredCentreLon, run.resultName,
                                                 computeMapBox(5.25f, 39.5f), 9);
  const char* names[] = {"dc____nw", "dc____nn", "dc____ne", "dc____ww", "dc____cc",
                         "dc____ee", "dc____sw", "dc____ss", "dc____se"};
  for (std::size_t k = 0; k < maps.size(); ++k) EXPECT_EQ(maps[k].mapName, names[k]);
}

// Every grid name has exactly six characters before the tag, so that names of any length, even an
// empty one, give map names of eight.
TEST(MapGrid, ResultNameCutOrPadded) {
  const struct {
    const char* name;
    const char* expected;
  } rows[] = {{"ab", "ab____"}, {"", "______"}, {"abcde", "abcde_"}, {"abcdef", "abcdef"},
              {"baltimore", "baltim"}};
  for (const auto& row : rows) EXPECT_EQ(gridResultName(row.name), row.expected) << row.name;
}

}  // namespace
