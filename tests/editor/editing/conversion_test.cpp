/*
 * Checks the operations that change a map's origin, scale, centre and range by queuing typed
 * answers in a headless editor, calling the operation and reading the document back. A slot with X
 * = 0 is not a point: it starts a Feature, with the colour in Y, or ends the list. That is why a
 * converted point may not be stored at X = 0. Most conversions here go through the whole dialogue,
 * while one test calls convertPoints directly to watch its callback.
 */
#include "editor/editing/conversion.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "case_names.h"
#include "editing_fixture.h"
#include "support/file_bytes.h"

namespace {

using ::testing::HasSubstr;

const std::string EndText = "Labels begin here";
constexpr Slot End = {0, 0};
constexpr Slot F4 = {0, 4};

// One run of the dialogue: the slots before, the four answers and the state afterwards. The count
// is 4 even when the answer is N or the points do not fit; a scale of 0 or below is refused before
// the other questions and leaves it at 0.
struct ConversionCase {
  const char* name;
  std::vector<Slot> slots;
  std::string answers;  // scale, latitude, longitude, confirmation
  std::vector<Slot> expected;
  float expectedScale;
  float expectedLon;
  int expectedModified;
  const char* shownText;  // the refusal expected on the page; "" for none
};
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

// Going from 240 to 480 doubles these: 100,51 becomes 200,102 and 3,5 becomes 6,10. At 240000 the
// factor is 1000, so 100 would become 100000, above the 16-bit limit of 32767, and then 3,5 has to
// stay unchanged too.
const std::vector<Slot> Points = {F4, {100, 51}, {3, 5}, End};

// The map: 240 pixels per degree, origin 40 N 77 W.
const ConversionCase ConversionCases[] = {
    {"scale only", Points, "480\n\n\n\n", {F4, {200, 102}, {6, 10}, End}, 480, 77, 4, ""},
    {"origin only, X landing on 0 stored as 1", {F4, {300, 10}, {120, 7}, End},
     "\n\n76.5\nY\n", {F4, {180, 10}, {1, 7}, End}, 240, 76.5f, 4, ""},
    {"halving rounds halves to even", {F4, {5, 5}, {7, 7}, End}, "120\n\n\n\n",
     {F4, {2, 2}, {4, 4}, End}, 120, 77, 4, ""},
    {"N cancels but counts", Points, "480\n\n\nN\n", Points, 240, 77, 4, ""},
    {"NO cancels", Points, "480\n\n\nNO\n", Points, 240, 77, 4, ""},
    {"out of the 16-bit range refused whole", Points, "240000\n\n\n\n", Points, 240, 77, 4,
     "POINTS WOULD GO OUT OF RANGE.  Nothing converted."},
    {"scale 0 refused at once", Points, "0\n", Points, 240, 77, 0,
     "SCALE MUST BE ABOVE 0.  Nothing converted."},
    {"negative scale refused", Points, "-240\n", Points, 240, 77, 0,
     "SCALE MUST BE ABOVE 0.  Nothing converted."},
    {"the converter's end of list ends the pass", {F4, {10, 10}, {0, -1}, {20, 20}}, "480\n\n\n\n",
     {F4, {20, 20}, {0, -1}, {20, 20}}, 480, 77, 4, ""},
};

class ConvertOriginAndScale : public testing::TestWithParam<ConversionCase> {};

// Moving the origin from 77 to 76.5 W shifts X by 0.5 * 240 = 120 pixels: 300 becomes 180, and 120
// becomes 0, stored as 1. Halving gives 2.5 and 3.5 for 5 and 7, stored as 2 and 4.
TEST_P(ConvertOriginAndScale, RecomputesEveryPointOrNone) {
  const ConversionCase& c = GetParam();
  EditingFixture f;
  MapHeader& header = f.editor->document.header;
  header.originLat = 40;
  header.originLon = 77;
  header.pixelsPerDegree = 240;
  header.mapCentreLat = 39.5f;
  header.mapCentreLon = 76.5f;
  header.mapRange = 20;
  // Names go with the X = 0 slots in order: "A" with F4, EndText with the end slot.
  f.setSlots(c.slots, {"A", EndText});
  // An empty answer keeps the current value, and an empty confirmation means yes.
  f.type(c.answers);
  convertOriginAndScale(*f.editor);
  EXPECT_EQ(f.slots(), c.expected);
  EXPECT_EQ(header.pixelsPerDegree, c.expectedScale);
  EXPECT_EQ(header.originLon, c.expectedLon);
  EXPECT_EQ(header.originLat, 40);
  EXPECT_EQ(f.editor->state.modifiedCount, c.expectedModified);
  if (*c.shownText) {
    EXPECT_THAT(visibleText(f.platform->display), HasSubstr(c.shownText))
        << visibleText(f.platform->display);
  }
}

// The prefix names this suite Cases/ConvertOriginAndScale, which keeps it apart from the plain
// TESTs below that use the same suite name without this fixture class.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertOriginAndScale, testing::ValuesIn(ConversionCases),
                         caseName<ConversionCase>);

TEST(ConvertOriginAndScale, AZeroXIsStoredAsOneAndToldWithTheOldY) {
  EditingFixture f;
  f.setSlots({F4, {300, 10}, {120, 7}, End}, {"A", EndText});
  PointConversion conversion;
  conversion.pixelsPerDegree = 240;
  conversion.shiftLon = 0.5f;
  std::vector<int> told;
  // The lambda captures nothing, so the vector has to reach it through the context pointer.
  convertPoints(
      f.editor->document, conversion,
      [](void* context, int oldY) { static_cast<std::vector<int>*>(context)->push_back(oldY); },
      &told);
  EXPECT_EQ(f.slots(), (std::vector<Slot>{F4, {180, 10}, {1, 7}, End}));
  EXPECT_EQ(told, std::vector<int>{7});
  // The notice appears at the text cursor, so the row read back is fixed first.
  moveTextCursor(f.platform->display, 20, 1);
  showZeroXNotice(*f.editor, 7);
  EXPECT_EQ(visibleTextRow(f.platform->display, 20), "ZERO value of X!  Converted to 1, 7");
}

TEST(ConvertOriginAndScale, ThePromptsShowTheCurrentValues) {
  EditingFixture f;
  MapHeader& header = f.editor->document.header;
  header.pixelsPerDegree = 240;
  header.originLat = 40;
  header.originLon = 77.25f;
  f.setSlots(Points, {"A", EndText});
  // The process id keeps test processes running side by side from overwriting each other's page
  // files.
  const std::string shot =
      testing::TempDir() + "/conversion_prompts_" + std::to_string(getpid()) + ".txt";
  // Each <Text:...> writes the page before the next key is read, so the three files show the
  // scale, latitude and confirmation questions; the longitude gets a bare Enter.
  f.type("<Text:" + shot + ">\n<Text:" + shot + "2>\n\n<Text:" + shot + "3>N\n");
  convertOriginAndScale(*f.editor);
  const auto shown = [](const std::string& path) { return readFileBytes(path); };
  EXPECT_THAT(shown(shot), HasSubstr("Enter desired SCALE in pixels-per-deg ( 240)"));
  EXPECT_THAT(shown(shot + "2"),
              HasSubstr("Enter New Latitude of origin (decimal or deg,min) [40]"));
  EXPECT_THAT(shown(shot + "3"), HasSubstr("This will convert all points...  Are you sure (Y/N) [Y]"));
}

TEST(MapCentreAndRange, SetTheHeaderAndCountAChange) {
  struct Row {
    const char* name;
    std::string answer;  // to the range question; empty: CHANGE Center instead
    float expectedRange;
    float expectedCentreLat;
  };
  // Each row counts one change, even where the old range is kept.
  const Row rows[] = {
      {"range typed", "25\n", 25, 39.5f},
      {"range empty keeps it", "\n", 20, 39.5f},
      {"range 0 keeps it", "0\n", 20, 39.5f},
      {"centre at the cursor", "", 20, 38.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditingFixture f;
    MapHeader& header = f.editor->document.header;
    header.pixelsPerDegree = 240;
    header.mapCentreLat = 39.5f;
    header.mapRange = 20;
    f.setSlots(Points, {"A", EndText});
    // Set for the range rows too, which shows that setMapRange leaves the centre at 39.5.
    f.editor->cursor.cursorLat = 38.25f;
    if (row.answer.empty()) {
      setMapCentre(*f.editor);
    } else {
      f.type(row.answer);
      setMapRange(*f.editor);
    }
    EXPECT_EQ(header.mapRange, row.expectedRange);
    EXPECT_EQ(header.mapCentreLat, row.expectedCentreLat);
    EXPECT_EQ(f.editor->state.modifiedCount, 1);
  }
}

}  // namespace
