// The converter run whole on generated DLG files: files written, screens shown, ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "converter/chaining_and_thinning.h"
#include "converter/dlg_listing.h"
#include "converter/questions_and_grid.h"
#include "converter/record_io.h"
#include "converter_scenario.h"

namespace {

using ::testing::HasSubstr;

using scenario::line;

// Heading of a map of radius 5.25 around 39.5 N, 76.5 W: eight records of nine characters each.
// The first is the north edge, 39.5 + 5.25 / 60 = 39.5875, and the second the west edge, with west
// longitudes written as positive numbers. The last is cut at the ninth character, so ".dat" keeps
// only ".d".
const std::vector<std::string> BaltHeader = {" 39.5875,", " 76.6512,", " 2000.00,", " 39.5000,",
                                             " 76.5000,", "  5.2500,", "0,Reservd", "*balt  .d"};

TEST(ConverterRun, OneRoadAcrossTheBox) {
  const auto directory = scenario::freshDirectory("one_road");
  DlgQuad quad = scenario::baltimoreQuad();
  // The box reaches from 76.6512 W to about 76.349 W, so the first and last points lie outside it
  // and only the middle three are written.
  quad.lines.push_back(line({{170, 203}}, {{39.5, -76.7}, {39.5, -76.6}, {39.52, -76.5},
                                           {39.5, -76.4}, {39.5, -76.3}}));
  scenario::writeQuad(directory / "dlg" / "BALT1.DLG", quad);
  const std::string shot = (directory / "before_preview.txt").string();
  // The "<Text:...>" key saves the screen as it stands when the run reaches that key. It comes
  // before the two "x" keys because the first of them opens the preview, which replaces the
  // reduction report checked below.
  const auto result =
      scenario::run(directory, scenario::singleMapKeys() + "<Text:" + shot + ">xx");
  EXPECT_EQ(result.status, 0) << result.screen;
  const auto map = result.lines("balt.map");
  // 14 records: eight of heading, the start marker and label, three points, the end marker. This
  // has to be an ASSERT, since the lines below index up to map[13].
  ASSERT_EQ(map.size(), 8u + 2 + 3 + 1) << result.screen;
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(map[k], BaltHeader[k]);
  EXPECT_EQ(map[8], "   0,   0");
  EXPECT_EQ(map[9], " 7,rd 1  ");
  EXPECT_EQ(map[13], "   0,  -1");
  EXPECT_EQ(result.lines("balt.dat"), map);  // nothing to thin
  // The preview draws the Chain from its first point (102, 175) in its colour.
  const Display& display = result.platform->display;
  // Only X is scaled for the screen; the map's Y is used as the screen row unchanged. 102 and 503
  // are the map columns of 76.6 W and 76.4 W, the road's first and last points inside the box.
  const float scale = computeMapBox(5.25f, 39.5f).screenXScale;
  EXPECT_EQ(pixelAt(display, static_cast<int>(std::lround(102 * scale)), 175), 7);
  EXPECT_EQ(pixelAt(display, static_cast<int>(std::lround(503 * scale)), 175), 7);
  // The 13 in this report is one less than the file's 14 records, not the number of road points.
  // Equal figures on both sides show that nothing was thinned.
  const std::string screen = readFileBytes(shot);
  EXPECT_THAT(screen, HasSubstr("Reduction from  13  to  13  points")) << screen;
  EXPECT_THAT(screen, HasSubstr("Reduction from  1  to  1  line segments")) << screen;
  EXPECT_THAT(screen, HasSubstr("Hit any key to see the thinned map as it will appear in VIKO"));
}

}  // namespace

namespace {

using scenario::line;

// Runs one map named balt over one quad and returns the result.
scenario::Result runOneQuad(const std::string& name, const DlgQuad& quad,
                            const std::string& keys = scenario::singleMapKeys() + "xx") {
  const auto directory = scenario::freshDirectory(name);
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  // The default keys end in "xx" for the two waits of a single-map run that succeeds. Tests whose
  // run ends before the preview pass the keys without them.
  return scenario::run(directory, keys);
}

// Points of the map's rows and columns: latitude 39.5 is map Y 175, 0.05 degrees are 100 pixels.
DlgPoint at(double lat, double lon) { return {lat, lon}; }

TEST(ConverterRun, ChainingJoinsOneColourEndToEnd) {
  DlgQuad quad = scenario::baltimoreQuad();
  // Two roads meeting end to end, the second drawn towards the shared point, and a stream
  // starting there that must not join them.
  quad.lines.push_back(line({{170, 205}}, {at(39.5, -76.6), at(39.5, -76.55), at(39.5, -76.5)}));
  // This road is stored from east to west, so joining it to the first one means writing its points
  // in reverse.
  quad.lines.push_back(line({{170, 205}}, {at(39.5, -76.4), at(39.5, -76.45), at(39.5, -76.5)}));
  quad.lines.push_back(line({{50, 200}}, {at(39.5, -76.5), at(39.45, -76.5), at(39.45, -76.45)}));
  quad.lines.push_back(line({{170, 205}}, {at(39.55, -76.6), at(39.55, -76.5)}));
  quad.lines.push_back(line({{170, 205}}, {at(39.55, -76.5), at(39.55, -76.4)}));
  const auto result = runOneQuad("chaining", quad);
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  const std::vector<std::string> body(dat.begin() + 8, dat.end());
  // The second road is appended backwards and its shared point 302 is written once, so 3 + 3
  // points give 5. A label keeps the number of the Segment that starts the Chain, hence 1, 3 and
  // 4, with 2 and 5 absorbed. The stream loses its middle point because streams are halved.
  // Columns 0.05 degrees apart differ by 100 or 101 through rounding.
  const std::vector<std::string> expected = {
      "   0,   0", " 7,rd 1  ", " 102, 175", " 202, 175", " 302, 175", " 403, 175", " 503, 175",
      "   0,   0", " 3,st 3  ", " 302, 175", " 403, 275",
      "   0,   0", " 7,rd 4  ", " 102,  75", " 302,  75", " 503,  75",
      "   0,  -1"};
  EXPECT_EQ(body, expected);
  // Used Segments are marked in "temp"; the one that starts the first Chain is never a candidate.
  const auto temp = result.lines("temp");
  // Record 8 starts the first Segment, right after the heading. Its marker, label and three points
  // fill records 8 to 12, so record 13 starts the second Segment, which was joined to the first
  // and therefore carries the mark. The mark is nine characters wide like the record it replaces.
  EXPECT_EQ(temp[8], "   0,   0");
  EXPECT_EQ(temp[13], "X       X");
  // The preview starts each Chain at its own first point and stops before the EndMarker: no
  // colour 7 joins the stream's end (403, 275) to the last road's start (102, 75) across row 225,
  // nor runs from the last point (503, 75) up to the EndMarker's (0, -1) across row 40.
  const Display& display = result.platform->display;
  const float scale = computeMapBox(5.25f, 39.5f).screenXScale;
  EXPECT_EQ(pixelAt(display, static_cast<int>(std::lround(102 * scale)), 75), 7);
  // The stream itself crosses row 225 on its way from (302, 175) to (403, 275), but in colour 3.
  // The check is therefore for the absence of colour 7, not for empty pixels.
  for (int y : {40, 225})
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_NE(pixelAt(display, x, y), 7) << x << ", " << y;
}

TEST(ConverterRun, DifferentColoursNeverJoin) {
  DlgQuad quad = scenario::baltimoreQuad();
  // A stream and a US route both starting where a road ends: three Chains.
  quad.lines.push_back(line({{170, 205}}, {at(39.5, -76.6), at(39.5, -76.5)}));
  quad.lines.push_back(line({{50, 200}}, {at(39.5, -76.5), at(39.45, -76.5)}));
  quad.lines.push_back(line({{173, 40}}, {at(39.5, -76.5), at(39.5, -76.4)}));
  const auto result = runOneQuad("colours", quad);
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  const std::vector<std::string> body(dat.begin() + 8, dat.end());
  // All three lines share the point (302, 175), so position alone would allow a join; the colours
  // 7, 3 and 12 keep them apart. The road and stream labels carry the running Segment number,
  // while the US route carries its route number 40 from the code pair.
  const std::vector<std::string> expected = {
      "   0,   0", " 7,rd 1  ", " 102, 175", " 302, 175",
      "   0,   0", " 3,st 2  ", " 302, 175", " 302, 275",
      "   0,   0", "12,us040 ", " 302, 175", " 503, 175",
      "   0,  -1"};
  EXPECT_EQ(body, expected);
}

TEST(ConverterRun, LineLeavingAndReturningGivesTwoSegments) {
  DlgQuad quad = scenario::baltimoreQuad();
  // The box ends at 39.5875 N, so both points at 39.7 are outside and split the line into runs of
  // two, two and one. Outside points are dropped rather than replaced by a point on the border:
  // the runs end at 202 and 503, the last real points inside.
  quad.lines.push_back(line({{173, 40}}, {at(39.5, -76.6), at(39.5, -76.55), at(39.7, -76.5),
                                          at(39.5, -76.45), at(39.5, -76.4), at(39.7, -76.35),
                                          at(39.5, -76.6)}));
  // The lone point used label number 3: the next road is 'rd 4'.
  quad.lines.push_back(line({{170, 205}}, {at(39.45, -76.6), at(39.45, -76.55)}));
  const auto result = runOneQuad("reentry", quad);
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  const std::vector<std::string> body(dat.begin() + 8, dat.end());
  // The lone last point is a run of one: it writes nothing.
  const std::vector<std::string> expected = {"   0,   0", "12,us040 ", " 102, 175", " 202, 175",
                                             "   0,   0", "12,us040 ", " 403, 175", " 503, 175",
                                             "   0,   0", " 7,rd 4  ", " 102, 275", " 202, 275",
                                             "   0,  -1"};
  EXPECT_EQ(body, expected);
}

TEST(ConverterRun, StreamsHalvedAndDrawnNorthToSouth) {
  DlgQuad quad = scenario::baltimoreQuad();
  // Six points from south to north: written from the north end, every second point and the end.
  std::vector<DlgPoint> points;
  for (int k = 0; k < 6; ++k) points.push_back(at(39.45 + 0.01 * k, -76.5));
  quad.lines.push_back(line({{50, 605}}, points));
  const auto result = runOneQuad("stream", quad);
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  // Skips the eight heading records plus the start marker and label, and leaves off the end
  // marker, so that only the points remain.
  const std::vector<std::string> body(dat.begin() + 10, dat.end() - 1);
  // In the order written the six points have rows 175, 195, 215, 235, 255 and 275. Every second
  // one gives 175, 215 and 255, and the end point 275 is added because the step of two would miss
  // it.
  EXPECT_EQ(body, (std::vector<std::string>{" 302, 175", " 302, 215", " 302, 255", " 302, 275"}));
  EXPECT_EQ(dat[9], " 3,st 1  ");
}

// Two records for each of the 3 nodes and 2 areas make 10, while the file holds only 5, so the
// estimated start is five records too far on. The labels rd 1, rd 2 and rd 3 prove that the lines
// before the estimate are still found and read in file order.
TEST(ConverterRun, UnblockedRecordsAndAnOvershootingStartEstimate) {
  DlgQuad quad = scenario::baltimoreQuad();
  // Records of 80 bytes leave out the two bytes of line end that the 82-byte records elsewhere in
  // these tests carry, so the reader cannot rely on line breaks to find a record.
  quad.recordLength = 80;
  // Nodes and areas of one record each: the estimate of two records each lands past line 1.
  quad.nodeCount = 3;
  quad.areaCount = 2;
  quad.recordsPerNode = 1;
  quad.lines.push_back(line({{170, 203}}, {at(39.5, -76.6), at(39.5, -76.5)}));
  quad.lines.push_back(line({{170, 203}}, {at(39.55, -76.6), at(39.55, -76.5)}));
  quad.lines.push_back(line({{170, 203}}, {at(39.45, -76.6), at(39.45, -76.5)}));
  const auto result = runOneQuad("unblocked", quad, "\nybalt\n39,30\n76,30\n5\n1xx");
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  ASSERT_EQ(dat.size(), 8u + 3 * 4 + 1);
  EXPECT_EQ(dat[9], " 7,rd 1  ");
  EXPECT_EQ(dat[13], " 7,rd 2  ");
  EXPECT_EQ(dat[17], " 7,rd 3  ");
}

// An estimate past the end of the file must not pass for a file without lines: the single road
// still has to be found, giving its marker, label and two points.
TEST(ConverterRun, StartEstimateBeyondEveryLine) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.nodeCount = 10;
  quad.areaCount = 0;
  quad.recordsPerNode = 1;  // the estimate, record 35, lies past the file's 28 records
  quad.lines.push_back(line({{170, 203}}, {at(39.5, -76.6), at(39.5, -76.5)}));
  const auto result = runOneQuad("estimate_past_end", quad);
  ASSERT_EQ(result.status, 0) << result.screen;
  EXPECT_EQ(result.lines("balt.dat").size(), 8u + 4 + 1);
}

TEST(ConverterRun, TooManyChainsGiveTheProblemMessage) {
  DlgQuad quad = scenario::baltimoreQuad();
  // 1496 short roads that never meet: 1496 Chains leave no room for points.
  for (int k = 0; k < 1496; ++k) {
    // Integer division and remainder lay the roads out in rows of 40. Neighbours are about 12
    // pixels apart across and 8 down, while a road spans only about 4 by 3, so no two ends share a
    // pixel even after rounding. Every road thus stays a Chain of its own.
    const double lat = 39.42 + 0.004 * (k / 40), lon = -76.62 + 0.006 * (k % 40);
    quad.lines.push_back(line({{170, 205}}, {at(lat, lon), at(lat + 0.0015, lon + 0.002)}));
  }
  const auto result = runOneQuad("problem", quad, scenario::singleMapKeys());
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("WE HAVE A PROBLEM!")) << result.screen;
  // The limit is met exactly: 8 heading records and 1496 pairs of marker and label come to 8 +
  // 2992 = 3000.
  EXPECT_THAT(result.screen, HasSubstr("THERE ARE MORE LINE SEGEMENTS  1496"));
  EXPECT_THAT(result.screen, HasSubstr("THAN ALLOWABLE POINTS  3000  (4 pts/segement)"));
  // The check comes after ".dat" is complete, down to its end marker, and before ".map" is
  // created.
  EXPECT_TRUE(result.exists("balt.dat"));
  EXPECT_FALSE(result.exists("balt.map"));
  EXPECT_EQ(result.lines("balt.dat").back(), "   0,  -1");
}

TEST(ConverterRun, RunLongerThanTheTableStops) {
  DlgQuad quad = scenario::baltimoreQuad();
  std::vector<DlgPoint> points;
  // 1201 points, one more than the table takes, from 39.45 to 39.546 N and so all inside the box.
  // They lie about a sixth of a pixel apart: the limit counts points, not distinct pixels.
  for (int k = 0; k < 1201; ++k) points.push_back(at(39.45 + 0.00008 * k, -76.5));
  quad.lines.push_back(line({{170, 203}}, points));
  const auto result = runOneQuad("long_run", quad, scenario::singleMapKeys());
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("A LINE HAS MORE THAN 1200 POINTS INSIDE THE MAP"))
      << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  9  has occurred!"));
}

TEST(ConverterRun, NoDataReportShowsTheCorners) {
  DlgQuad quad = scenario::baltimoreQuad();
  // Inside the quad but outside the box, whose south edge is 39.4125 N and west edge 76.6512 W.
  // The file is read in full and yields no point, so "temp" ends up with nothing but the heading.
  quad.lines.push_back(line({{170, 203}}, {at(39.3, -76.9), at(39.3, -76.8)}));
  const auto directory = scenario::freshDirectory("no_data");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  // A note listed after the DLG file is passed over: its lines are no corners.
  std::ofstream(directory / "dlg" / "README.md") << std::string(20, 'n') + "\n";
  const auto result = scenario::run(directory, scenario::singleMapKeys() + "x");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr(" Oops! None of the files in c:\\dlg"))
      << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("contained any data points within  5.25  nautical miles"));
  EXPECT_THAT(result.screen, HasSubstr("of your map center of  39.5  N and -76.5  W"));
  EXPECT_THAT(result.screen, HasSubstr("SW       39.250000  -77.000000"));
  EXPECT_THAT(result.screen, HasSubstr("SE       39.250000  -76.000000"));
  EXPECT_THAT(result.screen, HasSubstr("Hit any key to STOP"));
  EXPECT_EQ(result.lines("temp").size(), 8u);
}

TEST(ConverterRun, NoDataWithoutAnyFileEndsInTheFailureReport) {
  const auto directory = scenario::freshDirectory("no_files");
  // No key follows the answers, unlike the no-data run above: with no file to show corners for,
  // the run goes from the "Oops!" text to the failure report without waiting.
  const auto result = scenario::run(directory, scenario::singleMapKeys());
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr(" Oops! None of the files in c:\\dlg"))
      << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  53  has occurred!"));
  EXPECT_THAT(result.screen, HasSubstr("Path- c:\\dlg"));
  EXPECT_THAT(result.screen, HasSubstr("Radius- 5.25"));
}

TEST(ConverterRun, MissingDirectoryEndsInTheFailureReport) {
  // ".." stops at the drive's root: the host's /etc is not reached from drive C.
  for (const std::string path : {"c:\\nowhere", "c:\\..\\..\\..\\etc"}) {
    SCOPED_TRACE(path);
    const auto directory = scenario::freshDirectory("no_directory");
    // The path is typed here as the first answer; the other tests send an empty line, which keeps
    // c:\dlg. In "nbalt" the "n" is a one-key answer of its own and the name is "balt".
    const auto result = scenario::run(directory, path + "\nnbalt\n39,30\n76,30\n5\n1");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  76  has occurred!"))
        << result.screen;
    // The report repeats the path as it was typed, with its ".." parts, not the place it leads to.
    EXPECT_THAT(result.screen, HasSubstr("Path- " + path));
  }
}

TEST(ConverterRun, QuestionsRefuseAndAskAgain) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.lines.push_back(line({{170, 203}}, {at(39.5, -76.6), at(39.5, -76.5)}));
  const auto directory = scenario::freshDirectory("refusals");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  const std::string shot = (directory / "questions.txt").string();
  const std::string entries = (directory / "entries.txt").string();
  // In order: default path, "n", an empty name (refused), "balt", 39 without minutes (refused),
  // 90,0 (refused), 39,30, 200,0 (refused), -76,30, radius .05 (refused), first screen saved,
  // radius 5, 2 maps (refused), second screen saved, 1 map. The number of maps is a single key
  // without Enter.
  const auto result =
      scenario::run(directory, "\nn\nbalt\n39\n90,0\n39,30\n200,0\n-76,30\n.05\n<Text:" + entries +
                                   ">5\n2<Text:" + shot + ">1xx");
  EXPECT_EQ(result.status, 0) << result.screen;
  const std::string typed = readFileBytes(entries);
  EXPECT_THAT(typed, HasSubstr("File path  is c:\\dlg")) << typed;
  // An empty name would leave a single map's files without a name: asked again.
  EXPECT_THAT(typed, HasSubstr("will be added ?\nEnter a file name for results (.map) will be added ? balt"));
  EXPECT_THAT(typed, HasSubstr("(dd,mm.m) ? 39\nRedo from start\nEnter latitude"));
  // No place lies at 90 degrees north or 200 degrees west.
  EXPECT_THAT(typed, HasSubstr("(dd,mm.m) ? 90,0\nRedo from start\nEnter latitude"));
  EXPECT_THAT(typed, HasSubstr("(dd,mm.m) ? 200,0\nRedo from start\nEnter longitude"));
  EXPECT_THAT(typed, HasSubstr("miles ? .05\nThat radius does not fit the map file"));
  const std::string questions = readFileBytes(shot);
  EXPECT_THAT(questions, HasSubstr("That's not an acceptable answer!\nTry it again"))
      << questions;
  EXPECT_EQ(result.lines("balt.map")[4], " 76.5000,");  // -76,30 is taken as west as well
}

TEST(ConverterRun, FourMapsNamedAndHeadedByTheirTags) {
  DlgQuad quad = scenario::baltimoreQuad();
  // One short road in each quarter around the centre, because a map without data would end the
  // whole run.
  for (double lat : {39.45, 39.55})
    for (double lon : {-76.6, -76.4})
      quad.lines.push_back(line({{170, 203}}, {at(lat, lon - 0.01), at(lat, lon + 0.01)}));
  const auto directory = scenario::freshDirectory("four_maps");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  const auto result = scenario::run(directory, "\nnbaltimore\n39,30\n76,30\n5\n4");
  EXPECT_EQ(result.status, 0) << result.screen;
  for (const char* tag : {"nw", "ne", "sw", "se"}) {
    // The name is cut to six letters to leave room for the two-letter tag within eight characters.
    // With the star in front it fills the nine characters of the heading record, so no extension
    // shows there.
    const std::string name = std::string("baltim") + tag;
    ASSERT_TRUE(result.exists(name + ".map")) << name;
    EXPECT_EQ(result.lines(name + ".map")[7], "*" + name) << name;
    EXPECT_EQ(result.lines(name + ".dat").size(), 8u + 4 + 1) << name;
  }
}

}  // namespace

namespace {

using scenario::line;

TEST(ConverterRun, ThinningKeepsEverySecondPointAndTheLast) {
  DlgQuad quad = scenario::baltimoreQuad();
  // Three roads of 1100 points each: 3314 records in ".dat", 3 Chains, step 2.
  for (int r = 0; r < 3; ++r) {
    std::vector<DlgPoint> points;
    // 1100 points stay below the 1200 that one run may hold. They are about half a pixel apart, so
    // neighbours can round to the same record, yet the size check on ".dat" expects all 1100 to be
    // kept.
    for (int k = 0; k < 1100; ++k)
      points.push_back({39.45 + 0.05 * r + 0.00001 * (k % 2), -76.64 + 0.00025 * k});
    quad.lines.push_back(line({{170, 205}}, points));
  }
  const auto directory = scenario::freshDirectory("thinning");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  const auto result = scenario::run(directory, "\nnbalt\n39,30\n76,30\n5\n1xx");
  ASSERT_EQ(result.status, 0) << result.screen;
  const auto dat = result.lines("balt.dat");
  const auto map = result.lines("balt.map");
  ASSERT_EQ(dat.size(), 8u + 3 * 1102 + 1);
  ASSERT_EQ(map.size(), 8u + 3 * (2 + 551) + 1);
  for (int chain = 0; chain < 3; ++chain) {
    // A Chain takes 2 + 1100 = 1102 records in ".dat" and 2 + 551 = 553 in ".map". Step 2 keeps
    // points 0, 2, ... 1098, which are 550, and the last point, 1099, is added to them.
    const std::size_t d = 8 + 1102 * chain, m = 8 + 553 * chain;
    EXPECT_EQ(map[m], "   0,   0");
    EXPECT_EQ(map[m + 1], dat[d + 1]);
    for (std::size_t k = 0; k < 550; ++k) ASSERT_EQ(map[m + 2 + k], dat[d + 2 + 2 * k]) << k;
    EXPECT_EQ(map[m + 552], dat[d + 1101]);  // the Chain's last point
  }
  EXPECT_EQ(map.back(), "   0,  -1");
}

TEST(ConverterRun, ListingTakesOrdinaryFilesOnly) {
  const auto directory = scenario::freshDirectory("listing");
  // Created in reverse order to show that the list comes out sorted. Each stream is a temporary
  // that closes at the end of its statement, so the files are complete before the listing.
  for (const char* name : {"B.DLG", "A.DLG"}) std::ofstream(directory / "dlg" / name) << "x";
  std::filesystem::create_directories(directory / "dlg" / "SUB");
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  auto converter = std::make_unique<Converter>(*platform);
  // Called directly on a Converter, without a whole run. The subdirectory appears on the screen as
  // "<DIR>" but must not enter run.dlgFiles, whose entries are later opened as DLG files.
  listDlgFiles(*converter);
  EXPECT_EQ(converter->run.dlgFiles, (std::vector<std::string>{"A.DLG", "B.DLG"}));
  EXPECT_THAT(visibleText(platform->display), HasSubstr("<DIR>"));
}

}  // namespace

namespace {

using scenario::line;

// Short roads that never meet, `count` of them, all inside the box.
DlgQuad separateRoads(int count) {
  DlgQuad quad = scenario::baltimoreQuad();
  for (int k = 0; k < count; ++k) {
    // Rows of 64 roads, spaced wider than a road is long. With 4096 roads the last row starts at
    // 39.5775 N and the last column at 76.3565 W, still inside the box; a much larger count would
    // run over its north edge and lose roads.
    const double lat = 39.42 + 0.0025 * (k / 64), lon = -76.64 + 0.0045 * (k % 64);
    quad.lines.push_back(line({{170, 205}}, {{lat, lon}, {lat + 0.001, lon + 0.002}}));
  }
  return quad;
}

TEST(ConverterRun, SegmentTablesNeverOverrun) {
  struct Row {
    const char* name;
    int roads;
    const char* message;
  };
  // Each count is one past a different limit. 3001 Segments still fit the SegmentTable, which
  // takes 4095, and fail only at chaining; 4096 fail earlier, with a message of their own. A null
  // message means that only the error number is checked.
  const Row rows[] = {
      {"3001 Segments overflow the chaining tables", 3001, nullptr},
      {"4096 Segments overflow the SegmentTable", 4096,
       "TOO MANY LINE SEGMENTS FOR ONE MAP: MORE THAN 4095"},
  };
  for (const Row& row : rows) {
    const auto directory = scenario::freshDirectory("segments");
    scenario::writeQuad(directory / "dlg" / "QUAD.DLG", separateRoads(row.roads));
    const auto result = scenario::run(directory, scenario::singleMapKeys());
    EXPECT_EQ(result.status, 1) << row.name;
    EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  9  has occurred!"))
        << row.name << "\n" << result.screen;
    if (row.message) {
      EXPECT_THAT(result.screen, HasSubstr(row.message)) << row.name;
    }
  }
}

TEST(ConverterRun, RadiusWarningsWaitForAKey) {
  const struct {
    const char* radius;
    const char* text;
  } rows[] = {{"20", "The 100K CD is not recommended for maps bigger than"},
              {"1", "   You have chosen a map size that will result in an attempt"}};
  for (const auto& row : rows) {
    const auto directory = scenario::freshDirectory("warning");
    const std::string shot = (directory / "warning.txt").string();
    // The screen is saved while the warning waits, then "x" dismisses it and "1" answers the
    // number of maps. The result is ignored: the directory has no DLG file, so the run cannot
    // succeed, and only the saved screen matters.
    scenario::run(directory, std::string("\nnbalt\n39,30\n76,30\n") + row.radius + "\n<Text:" +
                                 shot + ">x1");
    const std::string warning = readFileBytes(shot);
    EXPECT_THAT(warning, HasSubstr(row.text)) << row.radius << "\n" << warning;
    EXPECT_THAT(warning, HasSubstr("Hit any key to continue")) << row.radius;
  }
}

TEST(Thinning, StepFiveDropsTwoPointChainsAndKeepsThreePointOnes) {
  const auto directory = scenario::freshDirectory("step_five");
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  auto converter = std::make_unique<Converter>(*platform);
  converter->map.datName = "t.dat";
  converter->map.mapFileName = "t.map";
  // 18 records: heading, a Chain of two points, a Chain of three points and the end marker.
  const std::vector<std::string> dat = {
      " 39.5875,", " 76.6512,", " 2000.00,", " 39.5000,", " 76.5000,", "  5.2500,",
      "0,Reservd", "*t  .dat ", "   0,   0", " 7,rd 1  ", "  10,  10", "  20,  20",
      "   0,   0", " 3,st 2  ", "  30,  30", "  40,  40", "  50,  50", "   0,  -1"};
  {
    // Binary mode keeps each "\r\n" as written; text mode on Windows would add another "\r" and
    // shift every record after the first.
    std::ofstream out(directory / "t.dat", std::ios::binary);
    for (const std::string& text : dat) out << text << "\r\n";
  }
  // Takes the number of records in ".dat" and returns the number written to ".map". Of the
  // three-point Chain only the first and last points remain at step 5. The two-point Chain
  // vanishes with its marker and label, so no empty Chain is left behind.
  EXPECT_EQ(thinToMap(*converter, static_cast<long>(dat.size()), 5), 8 + 2 + 2 + 1);
  const auto map = scenario::recordLines(directory / "t.map");
  const std::vector<std::string> body(map.begin() + 8, map.end());
  EXPECT_EQ(body, (std::vector<std::string>{"   0,   0", " 3,st 2  ", "  30,  30", "  50,  50",
                                            "   0,  -1"}));
}

}  // namespace

namespace {

using scenario::line;

// Damaged files end the run in an orderly way: the kept data, the no-data report or the failure
// report, never a hang or a read beyond the file.
TEST(ConverterRun, DamagedFilesEndInAnOrderlyWay) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.lines.push_back(line({{170, 203}}, {{39.5, -76.6}, {39.5, -76.5}, {39.5, -76.45}}));
  quad.lines.push_back(line({{170, 203}}, {{39.55, -76.6}, {39.55, -76.5}}));
  std::ostringstream bytes;
  writeDlg(quad, bytes);
  const std::string good = bytes.str();
  // Start of the last line record, the second road's. The damage below is placed relative to it,
  // which leaves the first road intact.
  const std::size_t lastLine = good.rfind("\nL") + 1;
  struct Row {
    const char* name;
    std::string bytes;
    int status;
    std::size_t datLines;  // 0: no .dat file
  };
  std::string hugeCount = good;
  // The replacement is 18 characters for 18, as the next one is 6 for 6, so the later records keep
  // their positions and only the count is wrong.
  hugeCount.replace(lastLine + 30, 18, std::string(10, ' ') + "99999999");
  std::string negativeCodes = good;
  negativeCodes.replace(lastLine + 48, 6, "    -4");
  const Row rows[] = {
      // Files that end before the records their line records announce fail as cut files.
      {"cut in the last line's coordinates", good.substr(0, lastLine + 82 + 30), 1, 0},
      {"a pair count beyond the file", hugeCount, 1, 0},
      {"a negative code count", negativeCodes, 0, 8 + 2 + 3 + 1},
      {"cut before the corners", good.substr(0, 82 * 12), 1, 0},
  };
  for (const Row& row : rows) {
    const auto directory = scenario::freshDirectory("damaged");
    // The temporary stream closes at the end of this statement, so the converter finds the whole
    // file on the disk.
    std::ofstream(directory / "dlg" / "QUAD.DLG", std::ios::binary) << row.bytes;
    const auto result = scenario::run(directory, scenario::singleMapKeys() + "xx");
    EXPECT_EQ(result.status, row.status) << row.name << "\n" << result.screen;
    if (row.datLines == 0) {
      EXPECT_FALSE(result.exists("balt.dat")) << row.name;
    } else {
      // With the negative code count the second road has no usable code and is left out, while the
      // run goes on: the 14 records are the heading, the first road's marker, label and three
      // points, and the end marker.
      EXPECT_EQ(result.lines("balt.dat").size(), row.datLines) << row.name;
    }
  }
}

}  // namespace

namespace {

TEST(ConverterRun, PointsBeyondFourColumnsEndInTheFailureReport) {
  // So far north the box is more than 9999 map pixels wide: such a point cannot be written.
  DlgQuad quad;
  quad.southLat = 87.25;
  quad.westLon = -77.0;
  quad.northLat = 87.75;
  quad.eastLon = -76.0;
  // The box widens with the cosine of the latitude, from about 605 map pixels at 39.5 N to about
  // 10,700 at 87.5 N. The point at 75 W still falls below column 9999; the one at 74 W is inside
  // the box but beyond it.
  quad.lines.push_back(scenario::line({{170, 203}}, {{87.5, -75.0}, {87.5, -74.0}, {87.5, -73.9}}));
  const auto directory = scenario::freshDirectory("far_north");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  const auto result = scenario::run(directory, "\nnpole\n87,30\n76,30\n5\n1");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  6  has occurred!"))
      << result.screen;
  // A five-digit column would make a record longer than nine characters. The run has to fail
  // before such a record reaches "temp".
  for (const std::string& text : result.lines("temp")) EXPECT_EQ(text.size(), 9u);
}

}  // namespace

namespace {

TEST(ConverterRun, GridStopsAtTheFirstMapWithoutData) {
  // Data only south of the entered centre: the first map ("nw") finds none.
  DlgQuad quad = scenario::baltimoreQuad();
  // West and south of the centre, so the third map, "sw", would have data. The run must stop at
  // "nw" without trying it, which is why no "sw" file may exist either.
  quad.lines.push_back(scenario::line({{170, 203}}, {{39.45, -76.7}, {39.45, -76.6}}));
  const auto directory = scenario::freshDirectory("grid_no_data");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", quad);
  const auto result = scenario::run(directory, "\nnbaltimore\n39,30\n76,30\n5\n4x");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr(" Oops! None of the files in c:\\dlg"))
      << result.screen;
  // What is left in "temp" is the heading of the map that stopped the run, named by its tag.
  EXPECT_EQ(result.lines("temp").size(), 8u);
  EXPECT_EQ(result.lines("temp")[7], "*baltimnw");
  for (const char* name : {"baltimnw.dat", "baltimne.dat", "baltimsw.dat", "baltimse.map"})
    EXPECT_FALSE(result.exists(name)) << name;
}

}  // namespace
