/*
 * Checks the list of maps kept in a text file, from reading it to drawing each map's border over
 * the current view. Lines are fed to the reader one at a time until it refuses more, and the store
 * they fill, numbered from 1, is what the listing and the border drawing work from. The
 * bordersShown flag ties the commands together: while it is false they ask for a file first, and
 * once it is true they use the store as it stands. Several tests therefore fill the store by hand
 * and set the flag. The later tests measure borders by reading pixels and text rows.
 */
#include "editor/overlays/maplist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "editor/commands/key_tables.h"
#include "editor/core/overlay_drawing.h"
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"
#include "support/editor_harness.h"

namespace {

using ::testing::HasSubstr;


MaplistStore readLines(const std::vector<std::string>& lines) {
  MaplistStore store;
  MaplistReading reading;
  for (const std::string& line : lines) {
    // A false result means that the reader takes no more lines, so feeding stops there.
    if (!takeMaplistLine(reading, store, line)) break;
  }
  return store;
}

// Four header lines come before anything is looked for. The last has no comma, so no rest of it is
// left over to be read as a further line.
const std::vector<std::string> Header = {"1,MAPLIST", "2,of the test", "3,", "4"};

// Takes the lines by value and adds to its own copy, so the shared Header is never changed. The
// star in front of a name marks a suppressed map.
std::vector<std::string> withEntries(std::vector<std::string> lines, int active, int suppressed) {
  for (int i = 1; i <= active; ++i) lines.push_back("M" + std::to_string(i) + ",39,76,48,x");
  for (int i = 1; i <= suppressed; ++i) lines.push_back("*S" + std::to_string(i) + ",39,76,48,x");
  return lines;
}

// count takes in suppressed entries and active leaves them out, so BALT and *OLD give 2 and 1.
struct ReadCase {
  const char* name;
  std::vector<std::string> lines;
  int count;
  int active;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Nothing counts as an entry until a line is exactly * BEGIN *, and one blank before or after
// spoils it. In ThreeLinesAreNoHeader the mark is itself the third header line, so it is used up
// and the BALT line after it is not read as a map. From 345 entries the store keeps 340.
const ReadCase ReadCases[] = {
    {"NoBeginLineReadsNothing", joined(Header, {"BALT,39.3,76.6,48,x", "DC,38.9,77,24,y"}), 0, 0},
    {"LinesBeforeBeginAreSkipped",
     joined(Header, {"comment", "* BEGIN *", "BALT,39.3,76.6,48,x", "*OLD,38.9,77,24,y"}), 2, 1},
    {"RestOfFourthLineCountsAsALine",
     {"1", "2", "3", "4,* BEGIN *", "BALT,39.3,76.6,48,x"}, 1, 1},
    {"BeginMustBeExact", joined(Header, {" * BEGIN *", "* BEGIN * ", "BALT,39.3,76.6,48"}), 0, 0},
    {"ThreeLinesAreNoHeader", {"1", "2", "* BEGIN *", "BALT,39.3,76.6,48"}, 0, 0},
    {"StoreStopsAt340", withEntries(joined(Header, {"* BEGIN *"}), 345, 0), 340, 340},
};

class MaplistReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(MaplistReadTest, CountsEntriesAndActiveMaps) {
  const MaplistStore store = readLines(GetParam().lines);
  EXPECT_EQ(store.maplistCount, GetParam().count);
  EXPECT_EQ(store.activeCount, GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(Maplist, MaplistReadTest, testing::ValuesIn(ReadCases),
                         [](const testing::TestParamInfo<ReadCase>& row) {
                           return std::string(row.param.name);
                         });

struct EntryCase {
  const char* name;
  const char* line;
  MaplistEntry expected;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

// Blanks are dropped in front of the name but kept behind it, and the comment keeps its leading
// ones. Only the first four commas split the line, so later ones stay in the comment. Fields that
// are not there come out as 0 or empty.
const EntryCase EntryCases[] = {
    {"Plain", "BALT.MAP,39.2888,76.6,48,Baltimore metro", {"BALT.MAP", 39.2888f, 76.6f, 48, "Baltimore metro"}},
    {"BlanksAroundFields", "   BALT.MAP , 39.5 ,  76 , 24 ,  two blanks", {"BALT.MAP ", 39.5f, 76, 24, "  two blanks"}},
    {"CommentKeepsItsCommas", "X,1,2,3,a,b,c", {"X", 1, 2, 3, "a,b,c"}},
    {"NoCommaAfterRangeGivesNoComment", "X,1,2,300", {"X", 1, 2, 300, ""}},
    {"NameOnly", "LONELY", {"LONELY", 0, 0, 0, ""}},
    {"SuppressedNameKeepsItsStar", "*OLD,1,2,3,gone", {"*OLD", 1, 2, 3, "gone"}},
};

class MaplistEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(MaplistEntryTest, SplitsTheLine) {
  const MaplistEntry entry = parseMaplistEntry(GetParam().line);
  const MaplistEntry& expected = GetParam().expected;
  EXPECT_EQ(entry.listName, expected.listName);
  EXPECT_FLOAT_EQ(entry.listLat, expected.listLat);
  EXPECT_FLOAT_EQ(entry.listLon, expected.listLon);
  EXPECT_FLOAT_EQ(entry.listRange, expected.listRange);
  EXPECT_EQ(entry.listComment, expected.listComment);
}

INSTANTIATE_TEST_SUITE_P(Maplist, MaplistEntryTest, testing::ValuesIn(EntryCases),
                         [](const testing::TestParamInfo<EntryCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(Maplist, CutsToTwoDecimalsDownwards) {
  const struct {
    float value;
    // Cutting goes down, not towards zero, so -76.401 becomes -76.41. A value that already has two
    // decimals must not slip a step, although 39.29 has no exact float.
    float cut;
  } cases[] = {{39.2888f, 39.28f}, {39.29f, 39.29f}, {76.999f, 76.99f}, {-76.4f, -76.4f},
               {-76.401f, -76.41f}, {48, 48}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(cutToHundredths(c.value), c.cut) << c.value;
}

std::string maplistFile(int active, int suppressed) {
  std::string text;
  for (const std::string& line : withEntries(joined(Header, {"* BEGIN *"}), active, suppressed)) {
    text += line + "\r\n";
  }
  return text;
}

struct WarningCase {
  const char* name;
  int active;
  bool warned;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

// Ten suppressed entries are added in both rows. With 170 active maps the list holds 180 entries
// and still gives no warning, which shows that only active ones are measured against the limit.
const WarningCase WarningCases[] = {{"OneTooMany", 171, true}, {"ExactlyTheLimit", 170, false}};

class MaplistWarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(MaplistWarningTest, WarnsAboveTheActiveLimitOnly) {
  EditorHarness h;
  h.writeFile("ML.TXT", maplistFile(GetParam().active, 10));
  // The shot and the blank are meant for the warning page, which waits for a key. When no page
  // comes, exactly these two keys are left over.
  h.keys("ml.txt\n" + h.textShot("warning.txt") + " ");
  ASSERT_EQ(h.run(readMaplist), -1);
  EXPECT_TRUE(h.editor->state.screen.bordersShown);
  EXPECT_EQ(h.editor->state.files.maplistFileName, "ML.TXT");
  EXPECT_EQ(h.editor->overlays.maplist.maplistCount, GetParam().active + 10);
  if (GetParam().warned) {
    const std::vector<std::string> rows = h.textShotRows("warning.txt");
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1],
              "    WARNING: Too many ACTIVE MAPS (more than 170 ) in MAPLIST.map file for VIKO");
    EXPECT_EQ(rows[3], "         Use EDITOR to suppress mapnames with an (*) that you don't need.");
    EXPECT_EQ(h.keysLeft(), 0u);
  } else {
    EXPECT_EQ(h.keysLeft(), 2u);  // no page waited for its key
  }
}

INSTANTIATE_TEST_SUITE_P(Maplist, MaplistWarningTest, testing::ValuesIn(WarningCases),
                         [](const testing::TestParamInfo<WarningCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(Maplist, MissingFileReadsNothingAndIsAskedForAgainNextTime) {
  EditorHarness h;
  h.keys("NONE.LST\n");
  ASSERT_EQ(h.run(listMaplist), -1);
  EXPECT_FALSE(h.editor->state.screen.bordersShown);
  EXPECT_EQ(h.editor->overlays.maplist.maplistCount, 0);
  EXPECT_EQ(h.row(5), "");  // an empty table
  EXPECT_EQ(h.row(43), "LIST COMPLETE. CONTINUE WITH NEXT VELDOR COMMAND...");
  h.writeFile("NONE.LST", maplistFile(2, 0));
  // Enter alone takes the file name typed last time, so the file written just above is now found.
  h.keys("\n");
  ASSERT_EQ(h.run(showMapBorders), -1);
  EXPECT_TRUE(h.editor->state.screen.bordersShown);
  EXPECT_EQ(h.editor->overlays.maplist.maplistCount, 2);
}

// Pages of the listing: 35 entries under the first header, 36 under every later one.
TEST(Maplist, ListsInPagesWithColumnsAndCutComments) {
  EditorHarness h;
  MaplistStore& store = h.editor->overlays.maplist;
  // Forty entries are enough to fill the first page and leave five for the second.
  for (int n = 1; n <= 40; ++n) {
    store.listName[n] = "M" + std::to_string(n);
    store.listLat[n] = 39.2888f;
    store.listLon[n] = 76.4f;
    store.listRange[n] = 48;
    store.listComment[n] = "  comment " + std::string(50, 'c');
  }
  store.listName[2] = "AVERYLONGMAPNAME.MAP";
  store.maplistCount = 40;
  // Marks the list as already read, so the command asks for no file name and the typed keys go to
  // the page prompt.
  h.editor->state.screen.bordersShown = true;
  h.keys(h.textShot("page1.txt") + " ");
  ASSERT_EQ(h.run(listMaplist), -1);

  // Rows of a text shot count from 0 while h.row counts from 1, so the same title is first[0] here
  // and h.row(1) further down.
  const std::vector<std::string> first = h.textShotRows("page1.txt");
  ASSERT_GE(first.size(), 43u);
  EXPECT_EQ(first[0],
            "MAPS in MAPLIST.map (*MAPS are suppressed)     [For now, use EDITOR to modify]");
  EXPECT_EQ(first[2], "MAP NAME      LATcen LONcen  RANGE COmments...");
  EXPECT_EQ(first[3], "------------  ------ ------- ----- -----------");
  // The comment loses its leading blanks and is cut to 43 characters. It starts in column 36, so
  // it ends in column 78.
  const std::string cutComment = ("comment " + std::string(50, 'c')).substr(0, 43);
  EXPECT_EQ(first[4], "M1            39.28  76.4    48    " + cutComment);
  // A name reaching past column 14 moves the latitude to the next row, at its column.
  EXPECT_EQ(first[5], "AVERYLONGMAPNAME.MAP");
  EXPECT_EQ(first[6], "              39.28  76.4    48    " + cutComment);
  // M35 would stand at index 4 + 34 = 38, but the long name of M2 took a second row and pushed it
  // to 39.
  EXPECT_EQ(first[39].substr(0, 4), "M35 ");
  EXPECT_EQ(first[42].substr(0, 26), "HIT any key to continue...");

  EXPECT_EQ(h.row(1),
            "MAPS in MAPLIST.map (*MAPS are suppressed)     [For now, use EDITOR to modify]");
  EXPECT_EQ(h.row(5).substr(0, 4), "M36 ");
  EXPECT_EQ(h.row(9).substr(0, 4), "M40 ");
  EXPECT_EQ(h.row(43), "LIST COMPLETE. CONTINUE WITH NEXT VELDOR COMMAND...");
}

TEST(MapBorders, ColourByRange) {
  // The limits 32, 64, 128 and 256 belong to the band below them, so 64 still gives 14 and 65
  // gives 12. Anything above 256 is drawn in 13.
  const struct {
    float range;
    int colour;
  } cases[] = {{20, 15}, {32, 15}, {48, 14}, {64, 14}, {65, 12}, {128, 12},
               {129, 11}, {256, 11}, {300, 13}};
  for (const auto& c : cases) EXPECT_EQ(borderColour(c.range), c.colour) << c.range;
}

// A map on the view centre: its border's right edge crosses the centre row at 320 + 1.8 x the
// half height, which is range x screenPerDegree / 60.
struct BorderCase {
  const char* name;
  float viewRange;
  float listRange;
  // The minimum falls to half the view range when that is smaller: a view of 100 brings it to 50,
  // while half of 2048 is 1024 and leaves it at 256.
  float minRangeAfter;
  bool outlined;
  bool named;
};

void PrintTo(const BorderCase& c, std::ostream* out) { *out << c.name; }

// A map must be above the minimum to be outlined, so 256 against 256 is left out. With range 300
// in a view of 2048 half the border is only 300 * (10000 / 2048) / 60 = about 24 pixels high,
// which is enough for an outline but not for the name.
const BorderCase BorderCases[] = {
    {"MinimumDropsToHalfTheView", 100, 60, 50, true, true},
    {"BelowTheDroppedMinimum", 100, 40, 50, false, false},
    {"OutlinedButTooSmallToName", 2048, 300, 256, true, false},
    {"NotAboveTheMinimum", 2048, 256, 256, false, false},
};

class MapBorderTest : public testing::TestWithParam<BorderCase> {};

TEST_P(MapBorderTest, OutlinesAndNamesByRange) {
  const BorderCase& c = GetParam();
  EditorHarness h;
  Editor& editor = *h.editor;
  h.useMap(SmallMap);
  editor.view.range = c.viewRange;
  redrawMap(editor);
  editor.overlays.maplist.listName[1] = "BALT";
  editor.overlays.maplist.listLat[1] = editor.view.centreLat;
  editor.overlays.maplist.listLon[1] = editor.view.centreLon;
  editor.overlays.maplist.listRange[1] = c.listRange;
  editor.overlays.maplist.maplistCount = 1;
  editor.state.screen.bordersShown = true;
  showMapBorders(editor);

  EXPECT_EQ(editor.state.screen.screenMode, ScreenMode::show);
  EXPECT_FLOAT_EQ(editor.state.settings.borderMinRange, c.minRangeAfter);
  // In the first row the view of 100 gives 100 pixels per degree, so range 60 is 60 * 100 / 60 =
  // 100 pixels and the right edge lies at 320 + 180 = 500.
  const float halfHeight = c.listRange * (10000 / c.viewRange) / 60;
  const int right = static_cast<int>(std::lround(320 + 1.8f * halfHeight));
  const Display& display = h.platform->display;
  EXPECT_EQ(pixelAt(display, right, 175) == borderColour(c.listRange), c.outlined);
  // Text rows are 8 pixels high. The lower edge at 175 + 100 = 275 gives 34.375, which rounds to
  // row 34.
  const std::string nameRow = h.row(static_cast<int>(roundHalfEven((175 + halfHeight) / 8)));
  EXPECT_EQ(nameRow.find("BALT") != std::string::npos, c.named) << nameRow;
  EXPECT_EQ(h.row(43), " Displaying map borders >" +
                           std::string(c.minRangeAfter == 50 ? " 50" : " 256") +
                           "mi.  ZOOM and re-do to see smaller.");
}

INSTANTIATE_TEST_SUITE_P(Maplist, MapBorderTest, testing::ValuesIn(BorderCases),
                         [](const testing::TestParamInfo<BorderCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(MapBorders, NameSitsRightAlignedInTheLowerRightCorner) {
  EditorHarness h;
  Editor& editor = *h.editor;
  h.useMap(SmallMap);
  editor.view.range = 100;
  redrawMap(editor);
  // The four letters of this name are the 4 taken off the column below, so another length would
  // move the place where the name starts.
  editor.overlays.maplist.listName[1] = "BALT";
  editor.overlays.maplist.listLat[1] = editor.view.centreLat;
  editor.overlays.maplist.listLon[1] = editor.view.centreLon;
  editor.overlays.maplist.listRange[1] = 60;
  editor.overlays.maplist.maplistCount = 1;
  drawMapBorders(editor);
  // Corner (500, 275): row round(34.375) = 34, column round(62.5 - 4) = 58 (halves to even).
  EXPECT_EQ(h.row(34).substr(57, 4), "BALT");
}

// Under the borders a partial drawing shows bright colours darker and keeps row 43 for the
// borders; the next full redraw ends the border display.
TEST(MapBorders, ShowModeDarkensFeaturesUntilTheNextFullRedraw) {
  EditorHarness h;
  Editor& editor = *h.editor;
  h.useMap(SmallMap);
  // Endpoint marks would add pixels around the segment and upset the count.
  editor.state.settings.showEndpoints = false;
  redrawMap(editor);
  // Pixels of colour c around the Feature's one segment.
  const auto countAroundFeature = [&](int colour) {
    const ScreenPoint from = mapToScreen(editor, 100, 200);
    const ScreenPoint to = mapToScreen(editor, 110, 205);
    int count = 0;
    // Both loops run upwards from the first point to the second, so the second must lie to the
    // right of and below the first on the screen. One pixel of margin is added on each side.
    for (int x = static_cast<int>(from.x) - 1; x <= static_cast<int>(to.x) + 1; ++x) {
      for (int y = static_cast<int>(from.y) - 1; y <= static_cast<int>(to.y) + 1; ++y) {
        count += pixelAt(h.platform->display, x, y) == colour;
      }
    }
    return count;
  };
  const int segmentPixels = countAroundFeature(12);
  // Without some pixels to begin with, the comparisons further down could pass as 0 equals 0.
  ASSERT_GT(segmentPixels, 3);
  editor.state.screen.bordersShown = true;
  showMapBorders(editor);
  // Starts the partial drawing at the front of the list with the pen up, so the whole Feature is
  // drawn again without a full redraw.
  editor.drawing.drawStart = 0;
  editor.drawing.penUp = true;
  drawMapFrom(editor);
  // The same pixels must now be 4, the dark form of bright 12, so the line has changed its colour
  // but not its shape.
  EXPECT_EQ(countAroundFeature(4), segmentPixels);
  EXPECT_THAT(h.row(43), HasSubstr("Displaying map borders"));
  redrawMap(editor);
  EXPECT_EQ(editor.state.screen.screenMode, ScreenMode::map);
  EXPECT_EQ(countAroundFeature(12), segmentPixels);
}

struct BorderKeyCase {
  const char* name;
  int key;
  float before;
  float after;
};

void PrintTo(const BorderKeyCase& c, std::ostream* out) { *out << c.name; }

// Halving stops at 1, and doubling 512 would give 1024 but is held at 1000.
const BorderKeyCase BorderKeyCases[] = {
    {"F3Halves", KeyCode::F3, 256, 128},
    {"F3StopsAtOne", KeyCode::F3, 1, 1},
    {"F4Doubles", KeyCode::F4, 256, 512},
    {"F4StopsAtAThousand", KeyCode::F4, 512, 1000},
};

class BorderKeyTest : public testing::TestWithParam<BorderKeyCase> {};

TEST_P(BorderKeyTest, ChangesTheMinimumRangeWhileBordersAreShown) {
  EditorHarness h;
  Editor& editor = *h.editor;
  h.useMap(SmallMap);
  // Half of this view is 4096, above the highest minimum of 1000, so the drop to half the view
  // cannot disturb the result of the key.
  editor.view.range = 8192;
  redrawMap(editor);
  editor.state.screen.bordersShown = true;
  editor.state.settings.borderMinRange = GetParam().before;
  editor.state.turn.key = extendedKey(GetParam().key);
  dispatchExtendedKey(editor);
  EXPECT_FLOAT_EQ(editor.state.settings.borderMinRange, GetParam().after);
  EXPECT_EQ(editor.document.featureNameCount, 2);  // no hotkey Feature begun
}

INSTANTIATE_TEST_SUITE_P(Maplist, BorderKeyTest, testing::ValuesIn(BorderKeyCases),
                         [](const testing::TestParamInfo<BorderKeyCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
