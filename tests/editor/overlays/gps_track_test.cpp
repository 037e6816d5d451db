/*
 * Checks how a file of GPS records becomes a plotted track, from the inside out. Single records
 * are cut into a position by column, lines are split into records and put in a store numbered from
 * 1, and then the whole command is run with typed keys and real files. Those last tests follow the
 * store through loading, replacing, overflow and a missing file. They also look for the plotted
 * circle on the display, before and after the map is set up again.
 */
#include "editor/overlays/gps_track.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "editor/core/overlay_drawing.h"
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"
#include "support/editor_harness.h"

namespace {

using ::testing::HasSubstr;

// 25 columns of anything before the position.
const std::string Lead = "12/24/26 17:40:00 A1B2C3 ";

// Expected positions are in degrees, with north and west positive, so the SouthEast row has both
// signs turned.
struct RecordCase {
  const char* name;
  std::string record;
  float lat;
  float lon;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// Degrees take two columns for latitude and three for longitude, then come the minutes: 3859.42 is
// 38 + 59.42 / 60 = 38.99033. A part that cannot be read counts as 0 and leaves the others alone,
// so xx59.42 still gives 0.99033, and a record cut off after 3859 gives 38 + 59 / 60 with
// longitude 0.
const RecordCase RecordCases[] = {
    {"NorthWest", Lead + "3859.42N/07629.35W", 38.99033f, 76.48917f},
    {"SouthEast", Lead + "3859.42S/07629.35E", -38.99033f, -76.48917f},
    {"RestOfTheLineIgnored", Lead + "3859.42N/07629.35W 12.5 KT", 38.99033f, 76.48917f},
    {"ShortRecordStopsInTheLatitude", Lead + "3859", 38.98333f, 0},
    {"NoPositionAtAll", "GPS RESET", 0, 0},
    {"EmptyRecord", "", 0, 0},
    {"DamagedDegrees", Lead + "xx59.42N/07629.35W", 0.99033f, 76.48917f},
    {"DamagedMinutes", Lead + "38ab.cdN/076?????W", 38, 76},
};

class TrackRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(TrackRecordTest, ReadsThePositionColumns) {
  const LatLon place = parseTrackRecord(GetParam().record);
  // A float near 76 moves in steps of about 0.0000076, so this tolerance allows little more than
  // one step.
  EXPECT_NEAR(place.lat, GetParam().lat, 1e-5);
  EXPECT_NEAR(place.lon, GetParam().lon, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Track, TrackRecordTest, testing::ValuesIn(RecordCases),
                         [](const testing::TestParamInfo<RecordCase>& row) {
                           // These names go to gtest unchanged, so a new row needs a name without
                           // blanks or punctuation.
                           return std::string(row.param.name);
                         });

TEST(Track, FileNamesGetTheHistoryExtensionAndUpperCase) {
  const struct {
    const char* typed;
    // A dot in the second position, as in A.B, does not count as the start of an extension, but
    // one in the third, as in AB.C, does.
    const char* name;
  } cases[] = {{"JUNE", "JUNE.HST"}, {"june", "JUNE.HST"}, {"A.B", "A.B.HST"},
               {"AB.C", "AB.C"},     {"TRIP.DAT", "TRIP.DAT"}, {"C:\\TRACKS\\MAY", "C:\\TRACKS\\MAY.HST"}};
  for (const auto& c : cases) EXPECT_EQ(trackFileName(c.typed), c.name) << c.typed;
}

TEST(Track, CircleRadiusGrowsWhenZoomedIn) {
  const struct {
    float range;
    // The rows fit 6 / range with a floor of 3: range 0.5 gives 12, range 2 gives 3, and range 64
    // still gives 3.
    float radius;
  } cases[] = {{0.5f, 12}, {1, 6}, {2, 3}, {64, 3}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(trackCircleRadius(c.range), c.radius) << c.range;
}

// The minutes run from 10 to 49, so they always fill two columns and the longitude stays in its
// place. record(1) lies at 38 + 11 / 60 degrees, and the positions repeat after 40 records.
std::string record(int minutes) {
  return Lead + "38" + std::to_string(10 + minutes % 40) + ".00N/07630.00W";
}

TEST(Track, ItemsAreSeparatedByCommasAndLineEnds) {
  TrackStore store;
  // One reading is carried over all lines of a file, as items are counted across line ends.
  TrackReading reading;
  takeTrackLine(reading, store, record(1) + "," + record(2));
  takeTrackLine(reading, store, record(3));
  ASSERT_EQ(store.trackCount, 3);
  EXPECT_NEAR(store.trackLat[2], 38 + 12 / 60.0, 1e-5);
  EXPECT_NEAR(store.trackLat[3], 38 + 13 / 60.0, 1e-5);
}

TEST(Track, LoadsAndPlotsAtTheViewCentre) {
  EditorHarness h;
  Editor& editor = *h.editor;
  h.useMap(SmallMap);
  editor.view.range = 0.5f;
  redrawMap(editor);
  h.writeFile("JUNE.HST", Lead + "3856.67N/07609.60W\r\n");  // near the map centre
  h.keys("june\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_TRUE(editor.overlays.track.trackLoaded);
  EXPECT_EQ(editor.overlays.track.trackCount, 1);
  EXPECT_EQ(h.row(41), "File loading is complete.  GPS data is plotted.");
  const ScreenPoint at =
      lonLatToScreen(editor, editor.overlays.track.trackLon[1], editor.overlays.track.trackLat[1]);
  // At range 0.5 the circle has radius 12, so a point 12 pixels to the right of the centre lies on
  // it. The added halves round to the nearest pixel.
  EXPECT_EQ(pixelAt(h.platform->display, static_cast<int>(at.x + 12.5f), static_cast<int>(at.y + 0.5f)), 13);
  // The track stays through the next redraws and over the next map.
  resetEditorState(editor.state);
  // The same map and range are set again, so the screen position worked out above still holds.
  h.useMap(SmallMap);
  editor.view.range = 0.5f;
  redrawMap(editor);
  EXPECT_EQ(pixelAt(h.platform->display, static_cast<int>(at.x + 12.5f), static_cast<int>(at.y + 0.5f)), 13);
}

TEST(Track, MissingFileSaysSoAndPlotsNothingNew) {
  EditorHarness h;
  h.keys("NONE\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_FALSE(h.editor->overlays.track.trackLoaded);
  EXPECT_THAT(h.screen(), HasSubstr("  file-NONE.HST-not-found"));
  // A missing file is an ordinary answer here and must leave no error number behind.
  EXPECT_EQ(h.editor->state.turn.lastErrorNumber, 0);
}

TEST(Track, QuitsOrListsBeforeLoading) {
  EditorHarness h;
  h.writeFile("MAY.HST", record(1) + "\r\n");
  h.keys("q\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_FALSE(h.editor->overlays.track.trackLoaded);
  // Enter lists the history files (the pattern's question taken with Enter), then asks again.
  h.keys("\n*\n" + h.textShot("list.txt") + "MAY\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_TRUE(anyRowHas(h.textShotRows("list.txt"), "MAY.HST"));
  EXPECT_EQ(h.editor->overlays.track.trackCount, 1);
}

TEST(Track, StopsAtTheStoreSizeAndSaysSo) {
  EditorHarness h;
  std::string text;
  // Odd records end in a comma and even ones in a line end, so each line holds two records and
  // both separators are used up to the limit.
  for (int i = 1; i <= 1002; ++i) text += record(i) + (i % 2 ? "," : "\r\n");
  h.writeFile("LONG.HST", text);
  h.keys("LONG\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_EQ(h.editor->overlays.track.trackCount, TrackLimit);
  // Record 1000 has 10 + 1000 % 40 = 10 minutes. Records 1001 and 1002 have 11 and 12, so a late
  // record written over the last place would show up here. They are still counted for the message.
  EXPECT_NEAR(h.editor->overlays.track.trackLat[TrackLimit], 38 + (10 + 1000 % 40) / 60.0, 1e-5);
  EXPECT_EQ(h.row(41), "Track too long: only the first 1000 of 1002 positions are plotted.");
}

TEST(Track, ASecondTrackReplacesTheFirstWhole) {
  EditorHarness h;
  h.writeFile("TWO.HST", record(1) + "\r\n" + record(2) + "\r\n");
  // An empty file does load, unlike a missing one: the count falls to 0 while trackLoaded is true.
  h.writeFile("NONE.HST", "");
  h.keys("TWO\nNONE\n");
  ASSERT_EQ(h.run(loadTrack), -1);
  ASSERT_EQ(h.editor->overlays.track.trackCount, 2);
  ASSERT_EQ(h.run(loadTrack), -1);
  EXPECT_EQ(h.editor->overlays.track.trackCount, 0);
  EXPECT_TRUE(h.editor->overlays.track.trackLoaded);
}

}  // namespace
