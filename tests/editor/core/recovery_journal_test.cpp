// The recovery journal read back after every kind of change: the map it builds is the editor's
// map to the last bit, and a last record cut short or damaged gives the map before it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "editor/core/edit_history.h"
#include "editor/core/prompts.h"
#include "editor/core/recovery_journal.h"
#include "platform/private_files.h"
#include "support/editor_harness.h"

namespace {

// An ordinary == would call a NaN different from itself and -0.0 equal to 0.0, so it would report
// a faithful copy as wrong and miss a lost sign.
bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Every field of the used part of two maps, numbers by their bits; empty when they agree.
std::string differences(const MapDocument& a, const MapDocument& b) {
  const MapHeader& ha = a.header;
  const MapHeader& hb = b.header;
  if (!sameBits(ha.originLat, hb.originLat) || !sameBits(ha.originLon, hb.originLon) ||
      !sameBits(ha.pixelsPerDegree, hb.pixelsPerDegree) ||
      !sameBits(ha.mapCentreLat, hb.mapCentreLat) || !sameBits(ha.mapCentreLon, hb.mapCentreLon) ||
      !sameBits(ha.mapRange, hb.mapRange) || !sameBits(ha.reserved, hb.reserved) ||
      ha.comments != hb.comments || ha.formatLine != hb.formatLine) {
    return "header";
  }
  // The counts have to agree before the loops below, which take their bounds from `a` alone and
  // would otherwise pass over whatever `b` holds beyond them.
  if (a.pointCount != b.pointCount || a.featureNameCount != b.featureNameCount ||
      a.labelCount != b.labelCount) {
    return "counts";
  }
  for (int slot = 1; slot <= a.pointCount; ++slot) {
    if (a.x[slot] != b.x[slot] || a.y[slot] != b.y[slot]) return "slot " + std::to_string(slot);
  }
  for (int name = 1; name <= a.featureNameCount; ++name) {
    if (a.featureNames[name] != b.featureNames[name]) return "name " + std::to_string(name);
  }
  for (int label = 1; label <= a.labelCount; ++label) {
    if (a.labelText[label] != b.labelText[label] || !sameBits(a.labelLat[label], b.labelLat[label]) ||
        !sameBits(a.labelLon[label], b.labelLon[label]) ||
        !sameBits(a.labelShowRange[label], b.labelShowRange[label])) {
      return "label " + std::to_string(label);
    }
  }
  return "";
}

// Each row changes the map as a command would and the history records it, or steps back or
// forward in the history.
struct ChangeRow {
  const char* name;
  std::function<void(Editor&)> change;
};

// Makes one undoable step out of an edit: beginCommand comes before the change and recordMapChange
// after it. The edit must really alter something, because an unchanged map records no step,
// returns null and fails the assertion.
void edited(Editor& editor, const std::function<void(MapDocument&)>& edit) {
  beginCommand(editor);
  edit(editor.document);
  ASSERT_NE(recordMapChange(editor), nullptr);
}

// The order of the rows matters. They all work on one map, each on the result of the row before,
// and the undo and redo rows need the steps recorded above them. A new row placed among them
// changes what the later ones act on.
const ChangeRow ChangeRows[] = {
    {"a point inserted in the middle",
     [](Editor& e) { edited(e, [](MapDocument& d) { insertSlotAfter(d, 2, 105, 202); }); }},
    {"the first point deleted", [](Editor& e) { edited(e, [](MapDocument& d) { deleteSlot(d, 2); }); }},
    {"a Feature begun at the end",
     [](Editor& e) {
       // The Y value is the largest a signed 16-bit number can hold and X is negative, so a
       // coordinate stored too narrowly or without its sign comes back changed.
       edited(e, [](MapDocument& d) { addNewFeature(d, 4, "Red Rd", -300, 32767); });
     }},
    {"names and comments holding line ends and a NUL",
     [](Editor& e) {
       edited(e, [](MapDocument& d) {
         // The length of 7 takes in the six characters written and the literal's closing NUL. The
         // name therefore holds two NULs, one of them at its very end, and a journal that stopped
         // at a NUL or split at line ends would lose part of it.
         d.featureNames[1] = std::string("a\r\nb\0c", 7);
         d.header.comments[3] = "\"Pixels\" \xB0";
       });
     }},
    {"header numbers that are no number, minus zero and tiny",
     [](Editor& e) {
       // These three are the values that a comparison with == or a rounded decimal text would
       // lose: a NaN, a zero with a sign and the smallest float above zero.
       edited(e, [](MapDocument& d) {
         d.header.originLat = std::numeric_limits<float>::quiet_NaN();
         d.header.mapRange = -0.0f;
         d.header.reserved = std::numeric_limits<float>::denorm_min();
       });
     }},
    {"a label added", [](Editor& e) {
       edited(e, [](MapDocument& d) {
         d.labelCount += 1;
         d.labelText[d.labelCount] = "";
         d.labelLat[d.labelCount] = 38.978333f;
         d.labelLon[d.labelCount] = -0.0f;
         d.labelShowRange[d.labelCount] = 16;
       });
     }},
    {"the first label killed", [](Editor& e) {
       edited(e, [](MapDocument& d) {
         d.labelText[1] = d.labelText[2];
         d.labelLat[1] = d.labelLat[2];
         d.labelLon[1] = d.labelLon[2];
         d.labelShowRange[1] = d.labelShowRange[2];
         d.labelText[2].clear();
         d.labelCount -= 1;
       });
     }},
    {"undo", [](Editor& e) { ASSERT_TRUE(stepBack(e)); }},
    {"undo again", [](Editor& e) { ASSERT_TRUE(stepBack(e)); }},
    {"redo", [](Editor& e) { ASSERT_TRUE(stepForward(e)); }},
    {"every point gone", [](Editor& e) {
       edited(e, [](MapDocument& d) {
         // The slots are cleared while pointCount still gives their full number. Slot 1, now zero,
         // remains as the end marker, and the last name moves to index 1 to go with it; that copy
         // must be made before featureNameCount drops to 1, as the count is its index.
         for (int slot = 1; slot <= d.pointCount; ++slot) d.x[slot] = d.y[slot] = 0;
         d.pointCount = 1;
         d.featureNames[1] = d.featureNames[d.featureNameCount];
         d.featureNameCount = 1;
       });
     }},
};

// After each change the whole file is read again and the map built from its first record on, so an
// error in any earlier record would show in every later row too.
TEST(RecoveryJournal, BuildsTheMapOfEveryChangeExactlyAndIgnoresADamagedLastRecord) {
  EditorHarness harness;
  Editor& editor = *harness.editor;
  harness.writeFile("SMALL.MAP", SmallMap);
  harness.useMap(SmallMap);
  editor.state.files.mapFileName = "SMALL.MAP";
  noteLoadedMap(editor, SmallMap);
  ASSERT_FALSE(editor.journal.path.empty());
  EXPECT_EQ(editor.journal.mapPath, realHostPath(harness.path("SMALL.MAP").string()));

  // `before` holds the map as the preceding row left it. It is brought up to date at the end of
  // each pass, after the damaged readings have been compared with it.
  auto before = std::make_unique<MapDocument>(editor.document);
  auto rebuilt = std::make_unique<MapDocument>();
  int records = 0;
  for (const ChangeRow& row : ChangeRows) {
    SCOPED_TRACE(row.name);
    row.change(editor);
    journalMapChange(editor);
    ++records;
    std::string bytes;
    ASSERT_TRUE(readPrivateFile(editor.journal.path, 1 << 24, bytes));
    const JournalReading reading = readJournal(bytes, *rebuilt);
    ASSERT_TRUE(reading.valid);
    EXPECT_EQ(reading.records, records);
    // Reading must reach the last byte of the file: a smaller number would mean that the tail was
    // taken for damage.
    EXPECT_EQ(reading.validBytes, bytes.size());
    EXPECT_EQ(reading.head.baseHash, journalContentHash(SmallMap));
    EXPECT_EQ(differences(*rebuilt, editor.document), "");

    // The last record cut anywhere, or with one byte changed, leaves the map before it.
    const std::size_t lastRecord = static_cast<std::size_t>(editor.journal.bytes) - 1;
    std::string damaged = bytes;
    // Flipping one bit leaves the length as it was, so the reader can't rely on missing bytes as
    // it could with the two cuts; it has to notice that the content is wrong.
    damaged[lastRecord] = static_cast<char>(damaged[lastRecord] ^ 0x20);
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes.substr(0, bytes.size() - 9),
                                   damaged}) {
      const JournalReading cut = readJournal(bad, *rebuilt);
      EXPECT_EQ(cut.records, records - 1);
      // With a single record damaged there is no earlier one to build a map from, so in the first
      // pass just the count of 0 is checked.
      if (records > 1) {
        EXPECT_EQ(differences(*rebuilt, *before), "");
      }
    }
    *before = editor.document;
  }

  // A journal written anew (after a failure, or grown long) holds the whole map in its first
  // record and counts the changes before it.
  editor.journal.bytes = 0;
  // A byte count of 0 makes the next journalMapChange start the file over instead of adding to it.
  // The eleven rows above then appear as earlierChanges = 11, while the file itself holds one
  // record.
  edited(editor, [](MapDocument& d) { insertSlotAfter(d, 1, 7, 8); });
  journalMapChange(editor);
  std::string bytes;
  ASSERT_TRUE(readPrivateFile(editor.journal.path, 1 << 24, bytes));
  const JournalReading reading = readJournal(bytes, *rebuilt);
  EXPECT_EQ(reading.records, 1);
  EXPECT_EQ(reading.head.earlierChanges, records);
  EXPECT_EQ(differences(*rebuilt, editor.document), "");
  EXPECT_FALSE(std::filesystem::exists(editor.journal.path + ".new"));
}

TEST(RecoveryJournal, ANewMapHasNoJournalAndAFailureIsToldOnce) {
  EditorHarness harness;
  Editor& editor = *harness.editor;
  harness.useMap(SmallMap);
  // Without a journal path a change is still recorded in the history, but journalMapChange writes
  // nothing and doesn't even make its directory.
  forgetMapJournal(editor);
  edited(editor, [](MapDocument& d) { insertSlotAfter(d, 2, 105, 202); });
  journalMapChange(editor);
  EXPECT_TRUE(editor.journal.path.empty());
  EXPECT_FALSE(std::filesystem::exists(editor.journal.stateHome + "/veldor"));

  // A state directory that cannot be made: row 41 says so at the first change, then no more.
  harness.writeFile("SMALL.MAP", SmallMap);
  // An ordinary file stands where the state directory should be. Nothing can be created beneath it
  // whatever rights the user has, so the failure doesn't depend on who runs the test.
  harness.writeFile("not-a-directory", "");
  editor.journal.stateHome = harness.path("not-a-directory").string();
  editor.state.files.mapFileName = "SMALL.MAP";
  noteLoadedMap(editor, SmallMap);
  edited(editor, [](MapDocument& d) { deleteSlot(d, 2); });
  journalMapChange(editor);
  // rfind with position 0 tests for a prefix: the reason that follows the colon may differ from
  // system to system.
  EXPECT_EQ(harness.row(41).rfind(" No recovery journal: ", 0), 0u) << harness.row(41);
  // Row 41 is cleared so that a message found there after the second change could only be a new
  // one.
  showStatusLine(editor, 41, "", Black);
  edited(editor, [](MapDocument& d) { deleteSlot(d, 2); });
  journalMapChange(editor);
  EXPECT_EQ(harness.row(41).find("journal"), std::string::npos);
}

}  // namespace
