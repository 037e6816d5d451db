/*
 * Tests the reading of USGS CD category files from single records up to whole loads. The first
 * tests call the record parsers, rank filter, thinning and frame functions directly. The later
 * ones write a category file of fixed 20-byte records under MAPS, queue the answers as keys and
 * run usgsCdOverlay on an editor holding the small map. The last command decides the path: Alt-U
 * replaces the map document with one built from the file, while U only draws over the view.
 * Results are read back from the document's point slots and feature names, and from the screen.
 */
#include "editor/overlays/usgs_cd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"
#include "support/editor_harness.h"

namespace {

using ::testing::HasSubstr;

// Builds a 20-byte line record: seven columns of id, two of rank, six of count and five of text.
// The widths are minimums, so a longer value, such as a six-letter text, would shift every record
// after it.
std::string grfLine(const char* id, int rank, int count, const char* text) {
  char record[32];
  std::snprintf(record, sizeof record, "%7s%2d%6d%-5s", id, rank, count, text);
  return record;
}

// Whole degrees, minutes and seconds of latitude and longitude.
std::string grfPoint(int latD, int latM, int latS, int lonD, int lonM, int lonS) {
  // The six trailing blanks bring the point up to the same 20 bytes as a line record (6 + 1 + 7 +
  // 6), which the reading relies on since nothing separates records.
  char record[32];
  std::snprintf(record, sizeof record, "%02d%02d%02d %03d%02d%02d      ", latD, latM, latS, lonD,
                lonM, lonS);
  return record;
}

TEST(UsgsRecords, PointRecordGivesDegreesMinutesSeconds) {
  // 39 + 15/60 + 30/3600 gives 39.258333, and 76 + 30/60 + 45/3600 gives 76.5125. West longitude
  // comes out positive, as it does throughout these tests.
  const LatLon place = parseGrfPointRecord("391530 0763045      ");
  EXPECT_NEAR(place.lat, 39.258333, 1e-5);
  EXPECT_NEAR(place.lon, 76.5125, 1e-5);
}

// One record and what parsing it should give. When valid is false the last three fields are
// placeholders that the test never compares.
struct LineCase {
  const char* name;
  std::string record;
  bool valid;
  const char* featureName;
  int rank;
  long count;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the case name
// instead of a dump of the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// The columns are cut by position: "  1234514     3ABCDE" splits into "  12345", "14", "     3"
// and "ABCDE". The name drops the id's leading blanks but keeps the blank of a one-digit rank and
// the text's padding. A count of zero is accepted, while a blank, negative or partly numeric count
// makes the whole record invalid.
const LineCase LineCases[] = {
    {"Plain", "  1234514     3ABCDE", true, "12345-14-ABCDE", 14, 3},
    {"OneDigitRankAndShortText", " RD0001 5    12I-9  ", true, "RD0001- 5-I-9  ", 5, 12},
    {"CountOfZero", "      7 0     0     ", true, "7- 0-     ", 0, 0},
    {"CountNotANumber", "  1234514   3X ABCDE", false, "", 0, 0},
    {"CountBlank", "  1234514      ABCDE", false, "", 0, 0},
    {"CountNegative", "  1234514    -3ABCDE", false, "", 0, 0},
    {"ShortRecord", "  12345", false, "", 0, 0},
};

class GrfLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(GrfLineTest, ReadsTheLineRecord) {
  GrfLineRecord line;
  ASSERT_EQ(parseGrfLineRecord(GetParam().record, line), GetParam().valid);
  if (!GetParam().valid) return;
  EXPECT_EQ(line.featureName, GetParam().featureName);
  EXPECT_EQ(line.lineRank, GetParam().rank);
  EXPECT_EQ(line.pointRecords, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(UsgsRecords, GrfLineTest, testing::ValuesIn(LineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique within the suite, so keep the name
                           // fields of new rows in that form.
                           return std::string(row.param.name);
                         });

// Ranks on both sides of a code's windows. The previous field is the window left by an earlier
// category, which matters only for a code the filter does not know.
struct RankCase {
  const char* name;
  const char* code;
  RankWindow previous;
  std::vector<int> kept;
  std::vector<int> passedOver;
  int colourAtRankOne;
};

void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }

// Streams pass several separate windows, so 2 and 5 are kept but 3 and 4 are not. An unknown code
// falls back on the previous window: an empty one keeps rank 0 alone, and {5, 50} keeps 5 to 50.
const RankCase RankCases[] = {
    {"RoadsKeepAll", "RD", {}, {0, 13, 50, 99}, {100, -1}, 10},
    {"StreamsKeepTheirWindows", "ST", {}, {0, 1, 2, 5, 16, 43, 45, 50}, {3, 4, 17, 30, 42, 51}, 3},
    {"WaterBodies", "WB", {}, {0, 5, 20}, {1, 4, 21}, 11},
    {"BoundariesAndRailroads", "RR", {}, {0, 99}, {}, 8},
    {"UnknownCodeAtStartKeepsRankZeroOnly", "XX", {}, {0}, {1, 14}, 10},
    {"UnknownCodeTakesThePreviousWindow", "XX", {5, 50}, {5, 17, 30, 50}, {1, 2, 4, 51}, 10},
};

class RankFilterTest : public testing::TestWithParam<RankCase> {};

TEST_P(RankFilterTest, KeepsRanksByCode) {
  const RankFilter filter = rankFilterFor(GetParam().code, GetParam().previous);
  for (int rank : GetParam().kept) EXPECT_TRUE(rankPasses(filter, rank)) << rank;
  for (int rank : GetParam().passedOver) EXPECT_FALSE(rankPasses(filter, rank)) << rank;
  // Rank 1 is enough to tell the codes' fixed colours apart: 3 for streams, 11 for water bodies, 8
  // for railroads. Roads and unknown codes get 10 here, the colour by rank.
  EXPECT_EQ(lineColour(filter, 1), GetParam().colourAtRankOne);
}

INSTANTIATE_TEST_SUITE_P(UsgsCategories, RankFilterTest, testing::ValuesIn(RankCases),
                         [](const testing::TestParamInfo<RankCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(UsgsCategories, ColourByRankWhereTheCodeGivesNone) {
  const RankFilter roads = rankFilterFor("RD", {});
  // The ranks sit on either side of each change of colour: 13 and 14, 19 and 20, 23 and 24.
  const struct {
    int rank;
    int colour;
  } cases[] = {{13, 10}, {14, 12}, {19, 12}, {20, 4}, {23, 4}, {24, 7}, {99, 7}};
  for (const auto& c : cases) EXPECT_EQ(lineColour(roads, c.rank), c.colour) << c.rank;
}

// A line due north: the third record marks the second point yellow against the slope 0 the
// first two left; then both slopes are north-south and each previous point is red, except
// that the last record marks the one before it yellow.
TEST(UsgsThinning, LineDueNorth) {
  Thinning thinning;
  thinning.minimumStep = thinningStep(900);
  const PointMark expected[] = {PointMark::lineStart, PointMark::lineStart, PointMark::kept,
                                PointMark::discarded, PointMark::discarded, PointMark::kept};
  for (int m = 1; m <= 6; ++m) {
    // Each step of 0.01 degree is well above the minimum step at this scale. The sixth record
    // continues the same straight run as the fourth and fifth, so it is kept only because the last
    // argument says that the line ends there.
    EXPECT_EQ(judgePoint(thinning, 39 + 0.01f * m, 76.5f, m, m == 6), expected[m - 1]) << m;
  }
}

TEST(UsgsThinning, TurnsAreKeptAndSmallStepsCountAsStraight) {
  Thinning thinning;
  // At 900 pixels per degree the minimum step is 2.4 / 900, about 0.00267 degree. The 0.01 moves
  // below count as real steps, while the final move of 0.002 on each axis does not.
  thinning.minimumStep = thinningStep(900);
  judgePoint(thinning, 39, 76.5f, 1, false);
  judgePoint(thinning, 39.01f, 76.49f, 2, false);
  // North-east at slope -1, then a run east: the direction changes.
  EXPECT_EQ(judgePoint(thinning, 39.02f, 76.48f, 3, false), PointMark::kept);
  EXPECT_EQ(judgePoint(thinning, 39.03f, 76.47f, 4, false), PointMark::discarded);
  EXPECT_EQ(judgePoint(thinning, 39.03f, 76.40f, 5, false), PointMark::kept);
  // A step below 2.4 map pixels on both axes is no turn, however it points.
  EXPECT_EQ(judgePoint(thinning, 39.032f, 76.402f, 6, false), PointMark::discarded);
}

// From 610 upwards the step is 2.4 map pixels in degrees; below that it is a flat 0.004. At 609
// the formula would give about 0.00394, so that case fixes where the switch happens, and at 240 it
// would give 0.01.
TEST(UsgsThinning, MinimumStepByScale) {
  EXPECT_FLOAT_EQ(thinningStep(610), 2.4f / 610);
  EXPECT_FLOAT_EQ(thinningStep(7200), 2.4f / 7200);
  EXPECT_FLOAT_EQ(thinningStep(609), 0.004f);
  EXPECT_FLOAT_EQ(thinningStep(240), 0.004f);
}

// The full frame is 1512 by 1000 with its centre at 756, 500. Half extents reach 378 and 250 to
// each side, giving 379 to 1134 and 251 to 750. With 2 and 1.5 the lower edges would be negative
// and are held at 1, while the upper ones grow to 500 + 1000 and 756 + 1134.
TEST(UsgsLoadFrame, ExtentsShrinkTheFrameAroundItsCentre) {
  const struct {
    float latExtent, lonExtent;
    LoadFrame frame;
  } cases[] = {{1, 1, {1, 1512, 1, 1000}}, {0.5f, 0.5f, {379, 1134, 251, 750}},
               {2, 1.5f, {1, 1890, 1, 1500}}};
  for (const auto& c : cases) {
    const LoadFrame frame = loadFrame(c.latExtent, c.lonExtent);
    EXPECT_FLOAT_EQ(frame.xMinimum, c.frame.xMinimum);
    EXPECT_FLOAT_EQ(frame.xMaximum, c.frame.xMaximum);
    EXPECT_FLOAT_EQ(frame.yMinimum, c.frame.yMinimum);
    EXPECT_FLOAT_EQ(frame.yMaximum, c.frame.yMaximum);
  }
}

// The editor on the small map (origin 39.5 N 77 W at 900 pixels per degree), ready for a load
// whose answers keep that origin.
struct UsgsFixture {
  // Must stay declared before editor, which is bound to the object this harness owns; members are
  // initialised in declaration order.
  EditorHarness h;
  Editor& editor = *h.editor;

  UsgsFixture() {
    h.useMap(SmallMap);
    redrawMap(editor);
    std::filesystem::create_directory(h.path("MAPS"));
  }

  // Joins the records without line ends, since the reader takes them by length. A test can
  // therefore pass a short piece as the last record to imitate a file that is cut off.
  void writeCategory(const char* name, const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    h.writeFile(std::string("MAPS/") + name, bytes);
  }

  // Alt-U with the scale, the small map's origin, the extents and the category answered.
  int load(const std::string& category, const std::string& extents = "\n\n",
           const std::string& after = "") {
    // The overlay reads the last command to choose between building a map and drawing over one, so
    // it has to be set before the run. The default extents are two empty answers, which take the
    // whole frame; the keys in after are queued behind the last answer.
    editor.state.turn.lastCommand = extendedKey(KeyCode::AltU);
    h.keys("900\n39.5\n77\n" + extents + category + "\n\n" + after);
    return h.run(usgsCdOverlay);
  }

  std::vector<std::string> featureNames() const {
    const MapDocument& document = editor.document;
    // Slot 0 is skipped and featureNameCount is the exclusive end, so two features mean a count of
    // 3. The closing "Labels begin here" entry sits at that index and is left out.
    return {document.featureNames.begin() + 1,
            document.featureNames.begin() + document.featureNameCount};
  }

  // The slots of the point list as (X, Y), the EndMarker included.
  std::vector<std::pair<int, int>> slots() const {
    const MapDocument& document = editor.document;
    std::vector<std::pair<int, int>> result;
    // The list counts from 1 and includes pointCount itself. A feature opens with a slot of X 0
    // whose Y is its colour, its points follow, and 0, 0 ends the list.
    for (int i = 1; i <= document.pointCount; ++i) result.emplace_back(document.x[i], document.y[i]);
    return result;
  }
};

using Slots = std::vector<std::pair<int, int>>;

// Y = (39.5 - lat) x 900 and X = (77 - lon) x 900: one second of arc is a quarter pixel.
TEST(UsgsLoad, BuildsOneThinnedFeaturePerLineInsideTheFrame) {
  UsgsFixture f;
  f.writeCategory("S01_RD.GRF",
                  {grfLine("1", 14, 5, "ROADS"), grfPoint(39, 10, 0, 76, 50, 0),
                   grfPoint(39, 9, 0, 76, 48, 0), grfPoint(39, 8, 0, 76, 46, 0),
                   grfPoint(39, 7, 0, 76, 44, 0), grfPoint(39, 7, 0, 76, 40, 0),
                   grfLine("2", 30, 2, "LANE "), grfPoint(39, 0, 0, 76, 30, 0),
                   grfPoint(38, 59, 0, 76, 29, 0), grfLine("3", 10, 2, "FAR  "),
                   grfPoint(41, 0, 0, 76, 30, 0), grfPoint(41, 1, 0, 76, 30, 0)});
  ASSERT_EQ(f.load("rd"), -1);
  // The answer "rd" is stored in capitals with the default extension added.
  EXPECT_EQ(f.editor.overlays.usgs.usgsCategory, "RD.GRF");
  EXPECT_EQ(f.featureNames(), (std::vector<std::string>{"1-14-ROADS", "2-30-LANE "}));
  EXPECT_EQ(f.editor.document.featureNames[3], "Labels begin here");
  // The yellow mark at the third record stores that record; the fourth lies on the straight
  // run; the last is stored as itself.
  EXPECT_EQ(f.slots(), (Slots{{0, 12}, {150, 300}, {180, 315}, {210, 330}, {300, 345}, {0, 7},
                             {450, 450}, {465, 465}, {0, 0}}));
  const MapHeader& header = f.editor.document.header;
  EXPECT_FLOAT_EQ(header.originLat, 39.5f);
  EXPECT_FLOAT_EQ(header.pixelsPerDegree, 900);
  EXPECT_EQ(header.comments[1], "Decimal LAT  of map ORIGIN");
  EXPECT_EQ(header.formatLine,
            "Map generated by VELDOR from USGS 2,000,000:1 CD ROM (data valid mid-1980's)");
  EXPECT_TRUE(f.editor.state.screen.displayFrozen);
  EXPECT_FALSE(f.editor.state.settings.redrawOn);
  EXPECT_EQ(f.h.row(3).substr(70), "LINE 3");
  EXPECT_EQ(f.h.row(42),
            "Blue circles start lines, Green Box ends.  Red points discarded, Yellow Kept!");
}

TEST(UsgsLoad, HalfExtentsKeepTheMiddleOfTheFrame) {
  UsgsFixture f;
  // Y 250 / 251 are 1000 / 1004 seconds below the origin; X 378 / 379 / 390 are 1512 / 1516 /
  // 1560 seconds east of it.
  f.writeCategory("S01_RD.GRF",
                  {grfLine("1", 1, 4, "     "), grfPoint(39, 13, 20, 76, 34, 44),
                   grfPoint(39, 13, 16, 76, 34, 44), grfPoint(39, 13, 16, 76, 34, 48),
                   grfPoint(39, 13, 16, 76, 34, 0)});
  ASSERT_EQ(f.load("RD", "50\n50\n"), -1);
  // The first point has Y 250 and the third X 378, each one pixel outside the frame of 379 to 1134
  // by 251 to 750. The second lies exactly on the corner and is kept, so the edges are inclusive,
  // and the line carries on after a point that was left out.
  EXPECT_EQ(f.slots(), (Slots{{0, 10}, {379, 251}, {390, 251}, {0, 0}}));
}

TEST(UsgsLoad, StreamCategoryWithItsOwnExtension) {
  UsgsFixture f;
  f.writeCategory("S01_ST.DAT",
                  {grfLine("1", 30, 1, "A    "), grfPoint(39, 0, 0, 76, 30, 0),
                   grfLine("2", 1, 1, "B    "), grfPoint(39, 0, 0, 76, 30, 0),
                   grfLine("3", 45, 1, "C    "), grfPoint(39, 0, 0, 76, 30, 0)});
  ASSERT_EQ(f.load("st.dat"), -1);
  EXPECT_EQ(f.featureNames(), (std::vector<std::string>{"2- 1-B    ", "3-45-C    "}));
  EXPECT_EQ(f.editor.document.y[1], 3);
  // The window of the streams category stays in the overlay state after the load, where a later
  // unknown code would take it up as its previous window.
  EXPECT_EQ(f.editor.overlays.usgs.rankWindow.rankMinimum, 5);
}

TEST(UsgsLoad, AKeyStopsTheReadingAfterTheCurrentLine) {
  UsgsFixture f;
  std::vector<std::string> records;
  for (const char* id : {"1", "2", "3"}) {
    records.push_back(grfLine(id, 1, 1, "     "));
    records.push_back(grfPoint(39, 0, 0, 76, 30, 0));
  }
  f.writeCategory("S01_RD.GRF", records);
  // The wait lets the first line be read before the key arrives.
  ASSERT_EQ(f.load("RD", "\n\n", "<Wait:0>X"), -1);
  EXPECT_EQ(f.featureNames(), (std::vector<std::string>{"1- 1-     "}));
  // The key that stops the reading is also consumed, so it does not remain queued as input for
  // whatever comes next.
  EXPECT_EQ(f.h.keysLeft(), 0u);
}

TEST(UsgsLoad, StopsAtTheFeatureNameLimit) {
  UsgsFixture f;
  std::vector<std::string> records;
  for (int line = 1; line <= MaxFeatureNames + 5; ++line) {
    records.push_back(grfLine(std::to_string(line).c_str(), 1, 1, "     "));
    records.push_back(grfPoint(39, 0, 0, 76, 30, 0));
  }
  f.writeCategory("S01_RD.GRF", records);
  ASSERT_EQ(f.load("RD"), -1);
  EXPECT_EQ(f.editor.document.featureNameCount, MaxFeatureNames - 1);
  // Each line gives one feature, so line n lands at index n. The last one kept is 1898 at
  // MaxFeatureNames - 2, which makes the limit 1900; the file holds 1905 lines, enough to run past
  // it.
  EXPECT_EQ(f.editor.document.featureNames[MaxFeatureNames - 2], "1898- 1-     ");
  EXPECT_EQ(f.h.row(12).substr(19), "PROCESSING STOPPED... TOO MANY LLINES!...");
}

struct DamagedCase {
  const char* name;
  std::string tail;  // after one good line of two points
  Slots slots;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

// Offset 9 with length 6 is the count column, where a letter O spoils the number. In the last case
// 999999 fills that column, but the file holds two points and a four-byte piece; the reading ends
// there and both points stay, at 480, 480 and 600, 495.
const DamagedCase DamagedCases[] = {
    {"PieceOfARecordAtTheEnd", "391", {{0, 10}, {450, 450}, {465, 465}, {0, 0}}},
    {"CountNotANumber", grfLine("2", 1, 0, "     ").replace(9, 6, "  1O  ") +
                            grfPoint(38, 0, 0, 76, 0, 0),
     {{0, 10}, {450, 450}, {465, 465}, {0, 0}}},
    {"MoreRecordsAnnouncedThanHeld", grfLine("2", 1, 999999, "     ") +
                                         grfPoint(38, 58, 0, 76, 28, 0) +
                                         grfPoint(38, 57, 0, 76, 20, 0) + "1234",
     {{0, 10}, {450, 450}, {465, 465}, {0, 10}, {480, 480}, {600, 495}, {0, 0}}},
};

class UsgsDamagedTest : public testing::TestWithParam<DamagedCase> {};

// Puts one good line of two points ahead of the damaged tail. Its slots must come through
// unchanged in every case, and the command must still return -1 as after a normal load.
TEST_P(UsgsDamagedTest, EndsTheReadingCleanly) {
  UsgsFixture f;
  f.writeCategory("S01_RD.GRF", {grfLine("1", 1, 2, "     "), grfPoint(39, 0, 0, 76, 30, 0),
                                 grfPoint(38, 59, 0, 76, 29, 0), GetParam().tail});
  ASSERT_EQ(f.load("RD"), -1);
  EXPECT_EQ(f.slots(), GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(UsgsLoad, UsgsDamagedTest, testing::ValuesIn(DamagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(UsgsLoad, AFileThatCannotBeOpenedLeavesTheMap) {
  UsgsFixture f;
  const Slots before = f.slots();
  ASSERT_EQ(f.load("WB"), -1);
  EXPECT_EQ(f.slots(), before);
  // A completed load replaces this line with the USGS text, so finding the small map's "ASCII"
  // shows that the header was not touched although the scale and origin had been answered.
  EXPECT_EQ(f.editor.document.header.formatLine, "ASCII");
  EXPECT_THAT(f.h.screen(), HasSubstr("  file-C:\\MAPS\\S01_WB.GRF-not-found"));
}

TEST(UsgsOverlay, DrawsOverTheMapAndLeavesItAlone) {
  UsgsFixture f;
  f.editor.view.range = 16;
  redrawMap(f.editor);
  // One line through the view centre (38.94444 N, 76.16 W), one far off the screen.
  f.writeCategory("S01_RD.GRF",
                  {grfLine("1", 1, 2, "     "), grfPoint(38, 56, 40, 76, 9, 36),
                   grfPoint(38, 57, 0, 76, 9, 0), grfLine("2", 1, 2, "     "),
                   grfPoint(45, 0, 0, 76, 9, 36), grfPoint(45, 1, 0, 76, 9, 36)});
  const Slots before = f.slots();
  // With plain U the scale, origin and extents are not asked for, so the keys start at the
  // category. The points are placed on the map and view already loaded.
  f.editor.state.turn.lastCommand = "U";
  f.h.keys("rd\n\n");
  ASSERT_EQ(f.h.run(usgsCdOverlay), -1);
  EXPECT_EQ(f.slots(), before);
  EXPECT_EQ(f.editor.document.header.formatLine, "ASCII");
  EXPECT_TRUE(f.editor.state.screen.displayFrozen);
  // Printed over the row's earlier text, as the line for the file name was.
  EXPECT_EQ(f.h.row(42).substr(0, 74),
            "While USGS OVERLAYED, do not redraw map or you will have to do it again...");
  // The blue start circle of the first point, at the view centre.
  const ScreenPoint centre = mapToScreen(f.editor, 756, 500);
  // Map position 756, 500 is the view centre: 39.5 - 500/900 is 38.94444 and 77 - 756/900 is
  // 76.16. The 0.5 rounds to a whole pixel, and the extra 2 in X steps from the centre of the
  // start circle onto its outline.
  EXPECT_EQ(pixelAt(f.h.platform->display, static_cast<int>(centre.x + 2.5f),
                    static_cast<int>(centre.y + 0.5f)),
            9);
  // Frozen: a redraw leaves the overlay on the screen.
  redrawMap(f.editor);
  EXPECT_EQ(pixelAt(f.h.platform->display, static_cast<int>(centre.x + 2.5f),
                    static_cast<int>(centre.y + 0.5f)),
            9);
}

}  // namespace
