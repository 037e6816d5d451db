/*
 * Runs imports of hand-written map files into the small map SmallMap and checks what arrives:
 * point slots, Feature names, labels, the modified count, the notice on the screen and the closing
 * tone. Sources are built as text with a common header, written as OTHER.MAP in the session's
 * harness, and read by importFromMap, which takes its file and colour answers from typed keys.
 * Expected lists are put together from shared slot constants, with the map's own Feature first and
 * the end marker last. Further tests cover refusals, a source of over 5 MiB, full stores, the
 * modes that store no Features, and mangled bytes given straight to importMapBytes.
 */
#include "editor/editing/import.h"

#include <gtest/gtest.h>

#include <vector>

#include "case_names.h"
#include "editing_fixture.h"
#include "editor/core/viewport.h"
#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/repeatable_random.h"

namespace {

// The last entry of the name list, paired with the End slot. Each marker slot has one name, so an
// import has to put its names before this one and leave it last.
const std::string EndText = "Labels begin here";
// A slot with X = 0 is a marker, not a point, and its Y is the Feature's colour; colour 0 closes
// the whole list.
constexpr Slot End = {0, 0};

// This map (SmallMap): origin 39.5 N 77 W, 900 pixels per degree, centre 38.94444 N 76.16 W,
// range 33.33 miles: the fit box runs over X -144..1656 and Y 0..1000.
std::string sourceHeader(const char* originLon, const char* scale, const char* format = "ASCII") {
  // The origin latitude is fixed at 39.5, the same as SmallMap's, so a case can shift points only
  // in X, through originLon, or rescale them through scale.
  return crlfLines({"39.5,\"\"", std::string(originLon) + ",\"\"", std::string(scale) + ",\"\"",
                    "38.9,\"\"", "76.2,\"\"", "10,\"\"", "1,\"\"", format});
}

// Same origin and scale. FAR leaves the box after its second point and TWO ends outside: both
// stay out; ONE is kept wherever it lies; IN LATE keeps its two outside points for the third.
const std::string FiveFeatures =
    sourceHeader("77", "900") +
    crlfLines({"50,50", "0,0", " 4 ,ROAD", "100,100", "200,200", "300,300", "0,0", " 11 ,FAR",
               "100,100", "200,200", "5000,300", "6000,300", "0,0", " 12 ,TWO", "100,100",
               "5000,100", "0,0", " 4 ,ONE", "5000,5000", "0,0", " 4 ,IN LATE", "5000,100",
               "6000,100", "300,300", " 0,-1", "0,Labels begin here", "NEAR,38.95,76.2,16",
               "AWAY,45,76.2,16"});

// This map's own Feature, X in colour 12, without the end marker. With End it fills four slots,
// hence the pointCount of 4 that later tests compare with.
const std::vector<Slot> SmallSlots = {{0, 12}, {100, 200}, {110, 205}};
const std::vector<Slot> Road = {{0, 4}, {100, 100}, {200, 200}, {300, 300}};
const std::vector<Slot> One = {{0, 4}, {5000, 5000}};
// The two outside points stay in the expected slots because the Feature does come into the box, at
// 300,300.
const std::vector<Slot> InLate = {{0, 4}, {5000, 100}, {6000, 100}, {300, 300}};

// Joins the Features in order and adds the single end marker, so the parts must not carry End
// themselves.
std::vector<Slot> list(std::initializer_list<std::vector<Slot>> parts) {
  std::vector<Slot> slots;
  for (const std::vector<Slot>& part : parts) slots.insert(slots.end(), part.begin(), part.end());
  slots.push_back(End);
  return slots;
}

// One editor with SmallMap freshly loaded. Each case makes its own, so no case sees the slots,
// names or tones of another.
struct ImportSession {
  EditorHarness harness;
  ImportSession() { harness.useMap(SmallMap); }
  Editor& editor() { return *harness.editor; }
  MapDocument& document() { return harness.editor->document; }
  void run(const std::string& answers, ImportMode mode) {
    harness.keys(answers);
    // -1 means the import came back by itself; a run that used up its typed keys would give 3. A
    // case with too few answers therefore fails here.
    EXPECT_EQ(harness.run([mode](Editor& e) { importFromMap(e, mode); }), -1);
  }
  std::vector<Slot> slots() {
    std::vector<Slot> result;
    // The stores count from 1 and slot pointCount is the end marker, so the result includes End,
    // as list() does.
    for (int k = 1; k <= document().pointCount; ++k) result.push_back({document().x[k], document().y[k]});
    return result;
  }
  std::vector<std::string> names() {
    return {document().featureNames.begin() + 1,
            document().featureNames.begin() + 1 + document().featureNameCount};
  }
  std::vector<std::string> labels() {
    return {document().labelText.begin() + 1, document().labelText.begin() + 1 + document().labelCount};
  }
  bool finished() {
    // The 800 tone marks an import that reached its closing step. It also sounds after a damaged
    // or cut-off source, so it does not prove that everything was taken.
    for (const ToneRecord& tone : harness.platform->tone.played)
      if (tone.frequency == 800) return true;
    return false;
  }
  bool shows(const std::string& text) { return harness.screen().find(text) != std::string::npos; }
};

struct ImportCase {
  const char* name;
  std::string source;
  std::string answers;
  std::vector<Slot> expected;
  std::vector<std::string> expectedNames;
  std::vector<std::string> expectedLabels;
  // Counts the source slots read for the chosen colours, markers and dropped Features included.
  // FiveFeatures gives 4 + 2 + 4 = 10 for ROAD, ONE and IN LATE, plus 5 for FAR and 3 for TWO: 18.
  // With colour 4 alone it is 10.
  int expectedModified;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ImportCase. Failures then show the case's name instead of a dump of the struct.
void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

const ImportCase ImportCases[] = {
    {"same origin and scale: the fitting Features unchanged", FiveFeatures, "OTHER\n\n",
     list({SmallSlots, Road, One, InLate}), {"X", "ROAD", "ONE", "IN LATE", EndText},
     {"Annapolis", "NEAR"}, 18},
    {"one colour: the others passed over whole, labels still taken", FiveFeatures,
     "OTHER\n4\n", list({SmallSlots, Road, One, InLate}),
     {"X", "ROAD", "ONE", "IN LATE", EndText}, {"Annapolis", "NEAR"}, 10},
    {"a colour no Feature has: only the labels", FiveFeatures, "OTHER\nRED\n",
     list({SmallSlots}), {"X", EndText}, {"Annapolis", "NEAR"}, 0},
    {"twice the scale: halved, halves to even",
     sourceHeader("77", "1800") + crlfLines({"0,0", " 4 ,HALF", "201,401", "203,405", " 0,-1"}),
     "OTHER\nALL\n", list({SmallSlots, {{0, 4}, {100, 200}, {102, 202}}}),
     {"X", "HALF", EndText}, {"Annapolis"}, 3},
    {"a point landing on X = 0 is stored at X = 1",
     sourceHeader("77.5", "900") + crlfLines({"0,0", " 4 ,ZERO", "450,60", "550,60", " 0,-1"}),
     "OTHER\n\n", list({SmallSlots, {{0, 4}, {1, 60}, {100, 60}}}), {"X", "ZERO", EndText},
     {"Annapolis"}, 3},
    {"a point beyond 16 bits drops its Feature",
     sourceHeader("77", "900") + crlfLines({"0,0", " 4 ,BIG", "40000,100", "200,200", "0,0",
                                            " 4 ,OK", "10,10", " 0,-1"}),
     "OTHER\n\n", list({SmallSlots, {{0, 4}, {10, 10}}}), {"X", "OK", EndText}, {"Annapolis"},
     5},
    {"a file ending inside a Feature ends it there",
     sourceHeader("77", "900") + crlfLines({"0,0", " 4 ,CUT", "100,100", "200,200"}),
     "OTHER\n\n", list({SmallSlots, {{0, 4}, {100, 100}, {200, 200}}}), {"X", "CUT", EndText},
     {"Annapolis"}, 3},
    {"a file of the converter's form", 
     crlfLines({" 39.5000,", " 77.0000,", "  900.00,", " 38.9000,", " 76.2000,", " 10.0000,",
                "0,Reservd", "*other.da", "   0,   0", " 4,CONV  ", " 100, 100", " 120, 110",
                "   0,  -1"}),
     "OTHER\n\n", list({SmallSlots, {{0, 4}, {100, 100}, {120, 110}}}),
     {"X", "CONV  ", EndText}, {"Annapolis"}, 3},
};

class ImportFeatures : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportFeatures, AddsWhatFitsInThisMapsPixels) {
  const ImportCase& c = GetParam();
  ImportSession session;
  session.harness.writeFile("OTHER.MAP", c.source);
  session.run(c.answers, ImportMode::importFeatures);
  // Compares the whole list, so this also proves that the map's own Feature is untouched and End
  // is still last.
  EXPECT_EQ(session.slots(), c.expected);
  EXPECT_EQ(session.names(), c.expectedNames);
  EXPECT_EQ(session.labels(), c.expectedLabels);
  EXPECT_EQ(session.editor().state.modifiedCount, c.expectedModified);
  EXPECT_TRUE(session.finished());
}

// caseName turns spaces and punctuation into underscores, and GoogleTest refuses duplicate names,
// so two cases must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ImportFeatures, testing::ValuesIn(ImportCases),
                         caseName<ImportCase>);

// Refusals and problems: what stays, what is said.
TEST(ImportFromMap, RefusesOrStopsCleanly) {
  // Two outcomes are told apart: a refusal leaves the map as it was and plays no closing tone,
  // while damage met partway keeps what was already read, says so and still finishes with the
  // tone.
  struct Row {
    const char* name;
    std::string source;
    std::string answers;
    std::string said;
    bool changes;
    bool finishes;
  };
  const Row rows[] = {
      {"COMPRESSED", sourceHeader("77", "900", "Compressed") + crlfLines({" 0,0", " 4 ,A"}),
       "OTHER\n\n", "OOPS, Cannot use a map in COMPRESSED format!", false, false},
      {"not a map", crlfLines({"hello", "world"}), "OTHER\n\n",
       "Not a map file (no pixels per degree).  Nothing imported.", false, false},
      {"missing file", "", "NONE\n", "  file-NONE.MAP-not-found", false, false},
      {"ends inside a Feature",
       sourceHeader("77", "900") + crlfLines({"0,0", " 4 ,CUT", "100,100", "200,200"}),
       "OTHER\n\n", "The file ends inside a Feature.  Imported up to there.", true, true},
      {"a line longer than any map line",
       sourceHeader("77", "900") +
           crlfLines({"0,0", " 4 ,CUT", "100,100", "200,200", "300," + std::string(2000, '3'),
                      " 0,-1", "0,Labels begin here", "NEAR,38.95,76.2,16"}),
       "OTHER\n\n", "A line longer than any map line: the file is damaged.  Imported up to there.",
       true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImportSession session;
    // An empty source means no file is written, which is how the missing-file row gets its notice.
    if (!row.source.empty()) session.harness.writeFile("OTHER.MAP", row.source);
    session.run(row.answers, ImportMode::importFeatures);
    EXPECT_TRUE(session.shows(row.said)) << session.harness.screen();
    // SmallMap starts with pointCount 4, so any other count means slots were added.
    EXPECT_EQ(session.document().pointCount != 4, row.changes);
    EXPECT_EQ(session.finished(), row.finishes);
  }
}

// A source far larger than any map is read in one pass to its end: a Feature that runs on past
// its first megabytes, the Feature after it and the labels after them all come in.
TEST(ImportFromMap, ASourceOfAnyLengthIsReadToItsEnd) {
  constexpr int OutsidePoints = 480000;  // 11 bytes each: over 5 MiB
  std::string source =
      sourceHeader("77", "900") + crlfLines({"0,0", " 4 ,LONG", "100,100", "200,200"});
  const std::string outside = "5000,5000\r\n";
  source.reserve(source.size() + OutsidePoints * outside.size() + 200);
  for (int i = 0; i < OutsidePoints; ++i) source += outside;
  source += crlfLines({"300,300", "0,0", " 11 ,AFTER", "400,400", "450,450", " 0,-1",
                       "0,Labels begin here", "NEAR,38.95,76.2,16"});
  // Guards the point of the test: a shorter source could pass without ever running past the first
  // megabytes.
  ASSERT_GT(source.size(), std::size_t{5} << 20);
  ImportSession session;
  session.harness.writeFile("OTHER.MAP", source);
  session.run("OTHER\n\n", ImportMode::importFeatures);
  // None of the 480000 outside points takes a slot, yet LONG is not dropped, because it comes back
  // into the box at 300,300 before it ends.
  EXPECT_EQ(session.slots(), list({SmallSlots, {{0, 4}, {100, 100}, {200, 200}, {300, 300}},
                                   {{0, 11}, {400, 400}, {450, 450}}}));
  EXPECT_EQ(session.names(), (std::vector<std::string>{"X", "LONG", "AFTER", EndText}));
  EXPECT_EQ(session.labels(), (std::vector<std::string>{"Annapolis", "NEAR"}));
  // An empty notice rules out the messages for a full store or a damaged file.
  EXPECT_EQ(session.editor().state.turn.notice, "");
  EXPECT_TRUE(session.finished());
}

TEST(ImportFromMap, StopsWhereAStoreFills) {
  struct Row {
    const char* name;
    // An added Feature begins in the old End slot. With 2 free, ROAD's marker goes there, its
    // first point in the next slot and the new End in slot MaxPointSlots, so one of its three
    // points fits.
    int freeSlots;   // point slots left after this map's EndMarker
    bool namesFull;
    bool labelsFull;
    int expectedPointCount;
    int expectedNames;
    int expectedLabels;
  };
  const Row rows[] = {
      {"point store: ROAD ends where the store does", 2, false, false, MaxPointSlots, 3, 1},
      {"name list full: nothing begins", 100, true, false, MaxPointSlots - 100, MaxFeatureNames,
       1},
      {"label store full", 100, false, true, MaxPointSlots - 100 + 10, 5, MaxLabels},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImportSession session;
    MapDocument& document = session.document();
    // This map's Feature grows until only `freeSlots` slots are left after its EndMarker.
    const int end = MaxPointSlots - row.freeSlots;
    // Starts at slot 4, overwriting the old end marker. X stays within 100 to 149, never 0, so
    // none of these slots is taken for a marker.
    for (int slot = 4; slot < end; ++slot) {
      document.x[slot] = static_cast<std::int16_t>(100 + slot % 50);
      document.y[slot] = 200;
    }
    document.x[end] = 0;
    document.y[end] = 0;
    document.pointCount = end;
    if (row.namesFull) {
      // Starts at 2 to keep the name X; the old end text is overwritten as well, leaving no free
      // entry for a new Feature's name.
      for (int k = 2; k <= MaxFeatureNames; ++k) document.featureNames[k] = "N";
      document.featureNameCount = MaxFeatureNames;
    }
    if (row.labelsFull) document.labelCount = MaxLabels;
    session.harness.writeFile("OTHER.MAP", FiveFeatures);
    session.run("OTHER\n\n", ImportMode::importFeatures);
    EXPECT_EQ(document.pointCount, row.expectedPointCount);
    EXPECT_EQ(document.x[document.pointCount], 0);
    EXPECT_EQ(document.featureNameCount, row.expectedNames);
    // When the points or names run out, the import stops before the labels, so NEAR is missing and
    // only Annapolis is counted. With 100 free slots and a full label store, all three fitting
    // Features (10 slots) are already in.
    EXPECT_EQ(document.labelCount, row.expectedLabels);
    EXPECT_TRUE(session.shows("A map store is full.  Import stopped there."));
  }
}

TEST(ImportFromMap, OverlayAndLabelImportStoreNoFeatures) {
  struct Row {
    const char* name;
    ImportMode mode;
    std::string answers;
    std::vector<std::string> expectedLabels;
  };
  // The label import asks no colour, so its answers hold only the file name. The overlay leaves
  // the source's labels out too.
  const Row rows[] = {
      {"TASKS Overlay", ImportMode::overlayFeatures, "OTHER\n\n", {"Annapolis"}},
      {"LABELS Import", ImportMode::importLabels, "OTHER\n", {"Annapolis", "NEAR"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImportSession session;
    session.harness.writeFile("OTHER.MAP", FiveFeatures);
    const std::vector<Slot> before = session.slots();
    session.run(row.answers, row.mode);
    EXPECT_EQ(session.slots(), before);
    EXPECT_EQ(session.names(), (std::vector<std::string>{"X", EndText}));
    EXPECT_EQ(session.labels(), row.expectedLabels);
    EXPECT_EQ(session.editor().state.modifiedCount, 0);
    EXPECT_TRUE(session.finished());
    // ROAD is drawn (in red, colour 4) although nothing is stored: its first point on screen.
    const ScreenPoint first = mapToScreen(session.editor(), 200, 200);
    // 200,200 is ROAD's middle point. Adding 0.5 before the cast rounds to the nearest pixel
    // instead of cutting the fraction off.
    EXPECT_EQ(pixelAt(session.harness.platform->display, static_cast<int>(first.x + 0.5f),
                      static_cast<int>(first.y + 0.5f)),
              Red);
  }
}

TEST(ImportFromMap, AnEmptyAnswerReadsTheLastFileAgain) {
  ImportSession session;
  session.harness.writeFile("OTHER.MAP",
                            sourceHeader("77", "900") +
                                crlfLines({"0,0", " 4 ,A", "100,100", "120,120", " 0,-1"}));
  session.run("OTHER\n\n", ImportMode::importFeatures);
  // The first Enter accepts the remembered file, the second takes all colours. Nothing checks for
  // duplicates, so the same Feature comes in twice.
  session.run("\n\n", ImportMode::importFeatures);
  EXPECT_EQ(session.editor().state.imports.importFileName, "OTHER.MAP");
  EXPECT_EQ(session.names(), (std::vector<std::string>{"X", "A", "A", EndText}));
}

TEST(ImportFromMap, AsksWithTheTextsOfTheImport) {
  ImportSession session;
  session.harness.writeFile("OTHER.MAP", FiveFeatures);
  const std::string shot = session.harness.textShot("questions.txt");
  // Each shot stands in the keys just before the answer it belongs to, so it catches the page
  // while that question is waiting. The empty brackets in the file question show that no earlier
  // file is remembered yet.
  session.run(shot + "OTHER\n" + session.harness.textShot("colour.txt") + "\n",
              ImportMode::importFeatures);
  const std::vector<std::string> rows = session.harness.textShotRows("questions.txt");
  EXPECT_TRUE(anyRowHas(rows, "IMPORTING ALL (or one) FEATURES FROM ANOTHER MAP THAT FIT WITHIN "
                              "WHITE BOX"));
  EXPECT_TRUE(anyRowHas(rows, "Enter filename (& path if diffrnt) []"));
  EXPECT_TRUE(anyRowHas(session.harness.textShotRows("colour.txt"),
                        "Color of feature to import (1 to 15) or ALL"));
}

// Mangled copies of a map file: the import ends cleanly and the list still ends in a marker.
TEST(ImportFromMap, MangledFilesLeaveAUsableList) {
  // The fixed seed makes every round repeatable, so the round number in a failure is enough to
  // find the bytes again.
  RepeatableRandom random{99};
  const char noise[] = {',', '\r', '\n', '0', '-', '9', ' ', 'x', '\x1a', '.', 'E'};
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::string bytes = FiveFeatures;
    for (int change = 0; change < 6; ++change) {
      const std::size_t at = random.below(static_cast<std::uint32_t>(bytes.size()));
      // One change in three removes up to 6 bytes, the others insert a single noise byte.
      if (random.below(3) == 0) bytes.erase(at, 1 + random.below(6));
      else bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), noise[random.below(sizeof noise)]);
    }
    // Cuts off less than half of the bytes, so the header usually survives and the end often falls
    // inside a Feature.
    bytes.resize(bytes.size() - random.below(static_cast<std::uint32_t>(bytes.size() / 2)));
    ImportSession session;
    // Goes past the questions and the file, straight to the reading of the bytes.
    importMapBytes(session.editor(), bytes, ImportMode::importFeatures, true, 0);
    const MapDocument& document = session.document();
    // An import only adds, so the map's own three slots and the end marker must remain however bad
    // the source is.
    ASSERT_GE(document.pointCount, 4);
    ASSERT_LE(document.pointCount, MaxPointSlots);
    EXPECT_EQ(document.x[document.pointCount], 0);
    EXPECT_LE(document.featureNameCount, MaxFeatureNames);
    EXPECT_LE(document.labelCount, MaxLabels);
  }
}

}  // namespace
