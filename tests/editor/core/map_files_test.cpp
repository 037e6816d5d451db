/*
 * Runs the load, save and listing commands against real files in the harness directory, which
 * stands in for drive C:. Keys are queued before a command starts, and a textShot among them
 * stores the screen at that point, so a question can be checked although the command has long
 * moved on. A command that returns to the editor gives -1 from run, and quitting the program gives
 * 0. Loading and saving share the file name, the remembered directory, the modified count and the
 * compressed flag in the editor state, and most tests check that a failure leaves these as they
 * were. Stored rows count from 0, so at(40) is screen row 41.
 */
#include "editor/core/map_files.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/editor_harness.h"

namespace {

// One feature with two points and one label. Saving has to reproduce this text exactly, down to
// the blanks around the 12 and before "0,-1".
const std::string SmallMap = crlfLines({
    "39.5,\"\"", "77,\"\"", "900,\"Pixels per degree\"", "38.94444,\"LAT of CENTER\"",
    "76.16,\"LON of CENTER\"", "33.33333,\"Map range from center\"", "1,\"Reserved\"", "ASCII",
    "0,0", " 12 ,X", "100,200", "110,205", " 0,-1", "0,Labels begin here",
    "Annapolis,38.9783,76.4922,16"});

// A map in the form of the header above with other header values.
std::string mapWithHeader(std::string_view range, std::string_view formatLine) {
  // One point and no label, so a loaded copy has a pointCount of 3 and can be told from SmallMap
  // with its 4.
  return crlfLines({"39.5,\"\"", "77,\"\"", "900,\"Pixels per degree\"",
                    "38.94444,\"LAT of CENTER\"", "76.16,\"LON of CENTER\"", range,
                    "1,\"Reserved\"", formatLine, "0,0", " 3 ,A", "100,200", " 0,-1", "0,end"});
}

TEST(CompleteLoadName, AddsTheExtensionAndTheRememberedDirectory) {
  struct Case {
    const char* typed;
    const char* directory;
    const char* expected;
  };
  // Extension and directory are decided separately. "A.B" has its point in second place and still
  // gets .MAP, while "AB.X" has it in third place and keeps its own ending; both get the
  // directory, since neither names one.
  const Case cases[] = {
      {"C:\\MAPS\\BALT", "", "C:\\MAPS\\BALT.MAP"},
      {"ANNAP", "C:\\MAPS\\", "C:\\MAPS\\ANNAP.MAP"},
      {"..\\X", "C:\\MAPS\\", "..\\X.MAP"},      // no "." from the third character on
      {"A.B", "C:\\MAPS\\", "C:\\MAPS\\A.B.MAP"},
      {"AB.X", "C:\\MAPS\\", "C:\\MAPS\\AB.X"},
      {"C:X", "C:\\MAPS\\", "C:X.MAP"},          // a drive: no directory in front
      {"X", "", "X.MAP"},
      {"/TMP/MAPS/BALT", "C:\\MAPS\\", "/TMP/MAPS/BALT.MAP"},  // a host name has its directory
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completeLoadName(c.typed, c.directory), c.expected) << c.typed;
  }
}

TEST(RememberedDirectory, IsTheNameUpToItsLastBackslash) {
  // The second argument is the directory remembered so far, which comes back when the name offers
  // none of its own. Forward slashes of a host name count as well as backslashes.
  EXPECT_EQ(rememberedDirectory("C:\\MAPS\\BALT.MAP", ""), "C:\\MAPS\\");
  EXPECT_EQ(rememberedDirectory("..\\X.MAP", "C:\\"), "..\\");
  EXPECT_EQ(rememberedDirectory("\\X.MAP", "C:\\"), "C:\\");  // only a leading backslash
  EXPECT_EQ(rememberedDirectory("X.MAP", "C:\\"), "C:\\");
  EXPECT_EQ(rememberedDirectory("/TMP/MAPS/BALT.MAP", "C:\\"), "/TMP/MAPS/");
}

TEST(LoadMap, RemembersTheDirectoryForTheNextName) {
  EditorHarness h;
  std::filesystem::create_directory(h.path("MAPS"));
  h.writeFile("MAPS/BALT.MAP", SmallMap);
  h.writeFile("MAPS/ANNAP.MAP", mapWithHeader("33.33333,\"\"", "ASCII"));
  // Typed in lower case and without extension: the answer is turned to upper case and completed
  // before the file is opened.
  h.keys("c:\\maps\\balt\n");
  ASSERT_EQ(h.run(loadMap), -1);
  EditorState& state = h.editor->state;
  EXPECT_EQ(state.mapFileName, "C:\\MAPS\\BALT.MAP");
  EXPECT_EQ(state.mapDirectory, "C:\\MAPS\\");
  // pointCount counts slots rather than points: the feature's marker, its two points and the end
  // marker make 4. The first point therefore sits in slot 2, where the current point starts.
  EXPECT_EQ(h.editor->document.pointCount, 4);
  EXPECT_EQ(h.editor->document.labelCount, 1);
  EXPECT_EQ(state.currentPoint, 2);
  EXPECT_EQ(state.currentFeature, 1);
  // The cursor and the view both move to the map centre given in the header.
  EXPECT_FLOAT_EQ(h.editor->cursor.cursorLat, 38.94444f);
  EXPECT_FLOAT_EQ(h.editor->view.centreLon, 76.16f);

  // The second answer has no path, so it can find the file only through the directory kept from
  // the first load.
  h.keys(h.textShot("question.txt") + "annap\n");
  ASSERT_EQ(h.run(loadMap), -1);
  EXPECT_EQ(state.mapFileName, "C:\\MAPS\\ANNAP.MAP");
  EXPECT_EQ(h.editor->document.pointCount, 3);
  EXPECT_EQ(h.textShotRows("question.txt").at(40),
            " MAP FILENAME, or NEW, ? for list, or Q to quit)C:\\MAPS\\");
}

TEST(LoadMap, AMissingFileIsNamedAndTheQuestionComesBack) {
  EditorHarness h;
  std::filesystem::create_directory(h.path("MAPS"));
  h.writeFile("MAPS/BALT.MAP", SmallMap);
  // Set by hand, as no load has happened yet; it turns the answer NONE into the full name that the
  // message shows.
  h.editor->state.mapDirectory = "C:\\MAPS\\";
  h.keys("NONE\n" + h.textShot("again.txt") + "BALT\n");
  ASSERT_EQ(h.run(loadMap), -1);
  const std::vector<std::string> rows = h.textShotRows("again.txt");
  EXPECT_TRUE(anyRowHas(rows, "  file-C:\\MAPS\\NONE.MAP-not-found"));
  EXPECT_EQ(rows.at(40), " MAP FILENAME, or NEW, ? for list, or Q to quit)C:\\MAPS\\");
  EXPECT_EQ(h.editor->state.mapFileName, "C:\\MAPS\\BALT.MAP");
  // The missing file is dealt with inside the load, which ends with no error number left in the
  // state.
  EXPECT_EQ(h.editor->state.lastErrorNumber, 0);
  EXPECT_EQ(h.editor->document.pointCount, 4);
}

TEST(LoadMap, AQuestionMarkListsTheMapsUnderTheQuestion) {
  EditorHarness h;
  std::filesystem::create_directories(h.path("viko/MAPS"));
  h.writeFile("viko/MAPS/BALT.MAP", SmallMap);
  // The first Enter sends the question mark, the second accepts the listing's default pattern. The
  // picture is then taken with the listing still on the screen and the question back on row 41.
  h.keys("?\n\n" + h.textShot("listed.txt") + "\\viko\\maps\\balt\n");
  ASSERT_EQ(h.run(loadMap), -1);
  const std::vector<std::string> rows = h.textShotRows("listed.txt");
  EXPECT_EQ(rows.at(0), "MAP FILES DIRECTORY");
  EXPECT_TRUE(anyRowHas(rows, "BALT.MAP"));
  // No directory follows the question: listing a directory does not make it the remembered one,
  // loading from it does.
  EXPECT_EQ(rows.at(40), " MAP FILENAME, or NEW, ? for list, or Q to quit)");
  EXPECT_EQ(h.editor->state.mapFileName, "\\VIKO\\MAPS\\BALT.MAP");
  EXPECT_EQ(h.editor->state.mapDirectory, "\\VIKO\\MAPS\\");
}

TEST(LoadMap, EmptyAnswersAskAgainAndQEndsTheProgram) {
  EditorHarness h;
  // Two empty answers are each asked again, and the small q counts like a capital one.
  h.keys("\n\nq\n");
  EXPECT_EQ(h.run(loadMap), 0);
  EXPECT_EQ(h.keysLeft(), 0u);
}

TEST(LoadMap, SetsTheFlagsAndAUsableViewFromTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    bool compressed;
    bool redrawOn;
    // A lower bound for the view's range, not its exact value.
    float range;
  };
  const Case cases[] = {
      {"ascii", mapWithHeader("33.33333,\"\"", "ASCII"), false, true, 32},
      {"generated map",
       mapWithHeader("100,\"\"", "Map generated by VELDOR from USGS 2,000,000:1 CD ROM"), false,
       false, 64},
      {"range 0", mapWithHeader("0,\"\"", "ASCII"), false, true, 1},
      {"negative range", mapWithHeader("-5,\"\"", "ASCII"), false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    // Both values start out wrong for every case, so the load itself must reset them.
    h.editor->state.compressed = true;
    h.editor->state.modifiedCount = 5;
    h.writeFile("M.MAP", c.bytes);
    h.keys("M\n");
    ASSERT_EQ(h.run(loadMap), -1);
    EXPECT_EQ(h.editor->state.compressed, c.compressed);
    EXPECT_EQ(h.editor->state.redrawOn, c.redrawOn);
    EXPECT_EQ(h.editor->state.modifiedCount, 0);
    EXPECT_GE(h.editor->view.range, c.range);
    // An infinite range would pass the lower bound above, so it is ruled out here. Ranges of 0 and
    // -5 in the header are the cases that test this.
    EXPECT_TRUE(std::isfinite(h.editor->view.range));
  }
}

TEST(LoadMap, AFileThatIsNoMapIsNamedAndTheQuestionComesBack) {
  EditorHarness h;
  h.writeFile("NOTES.TXT", "Dear VIKO users,\r\nthe maps are in C:\\MAPS.\r\n");
  h.writeFile("BALT.MAP", SmallMap);
  // The name keeps its .TXT because it already has an extension, so the load opens the text file
  // and has to judge it by its content.
  h.keys("NOTES.TXT\n" + h.textShot("again.txt") + "BALT\n");
  ASSERT_EQ(h.run(loadMap), -1);
  const std::vector<std::string> rows = h.textShotRows("again.txt");
  EXPECT_EQ(rows.at(40), " MAP FILENAME, or NEW, ? for list, or Q to quit)");
  EXPECT_EQ(rows.at(41), "  No pixels per degree in the header: this is not a map file");
  // The rejected name is replaced by the one that loaded.
  EXPECT_EQ(h.editor->state.mapFileName, "BALT.MAP");
  EXPECT_EQ(h.editor->document.pointCount, 4);
}

TEST(LoadMap, ALoadStoppedEarlyShowsTheReasonOnRow41) {
  EditorHarness h;
  const std::string bytes = crlfLines({"39.5,\"\"", "77,\"\"", "900,\"\"", "38.9,\"\"", "76.1,\"\"",
                                       "33,\"\"", "1,\"\"", "ASCII", "0,0", " 3 ,A", "100,200",
                                       "40000,5", "110,205", " 0,-1", "0,end"});
  // The expected outcome comes from calling the decoder directly on the same bytes. The test thus
  // holds the load to the decoder's own message and to the points read before the stop, whatever
  // the wording is.
  MapDocument expected;
  const MapDecodeResult result = decodeMap(bytes, expected);
  // Without a problem the row check below would merely compare two empty texts.
  ASSERT_FALSE(result.problem.empty());
  h.writeFile("BAD.MAP", bytes);
  h.keys("BAD\n");
  ASSERT_EQ(h.run(loadMap), -1);
  EXPECT_EQ(h.row(41), result.problem);
  EXPECT_EQ(h.editor->document.pointCount, expected.pointCount);
}

TEST(LoadMap, ADeviceOrAHugeFileIsReadOnlyUpToALimit) {
  // An endless device is read no further than any map could reach, and is then no map; a huge
  // file loads what the limit holds and says it was cut.
  EditorHarness h;
  // The link gives the endless device an ordinary name in the harness directory, so it is opened
  // like a map.
  std::filesystem::create_symlink("/dev/zero", h.path("ZERO.MAP"));
  // The filler alone is 5242880 bytes, more than the limit of 4194304, so the cut falls inside the
  // long run of x. That broken line must not become a second label, hence the labelCount of 1
  // below.
  h.writeFile("HUGE.MAP", SmallMap + std::string(5u << 20, 'x') + ",39,76,8\r\n");
  h.keys("ZERO\n" + h.textShot("zero.txt") + "HUGE\n");
  ASSERT_EQ(h.run(loadMap), -1);
  EXPECT_EQ(h.textShotRows("zero.txt").at(41),
            "  No pixels per degree in the header: this is not a map file");
  EXPECT_EQ(h.editor->state.mapFileName, "HUGE.MAP");
  EXPECT_EQ(h.editor->document.pointCount, 4);
  EXPECT_EQ(h.editor->document.labelCount, 1);
  EXPECT_EQ(h.row(41), "Map file too large: only its first 4194304 bytes were read");
}

TEST(SaveMap, WritesTheMapBackByteForByteAndClearsTheCount) {
  EditorHarness h;
  h.useMap(SmallMap);
  h.editor->state.mapFileName = "C:\\IN.MAP";
  h.editor->state.modifiedCount = 4;
  // A name without extension gets a lower-case ".map" when saving, while loading adds ".MAP".
  h.keys("c:\\out\n");
  ASSERT_EQ(h.run(saveMap), -1);
  EXPECT_EQ(h.editor->state.mapFileName, "C:\\OUT.map");
  EXPECT_EQ(h.readFile("OUT.map"), SmallMap);
  EXPECT_EQ(h.editor->state.modifiedCount, 0);

  // An empty answer saves under the last name.
  h.keys("\n");
  // The first copy is removed so that the file read next can come only from the second save.
  std::filesystem::remove(h.path("OUT.map"));
  ASSERT_EQ(h.run(saveMap), -1);
  EXPECT_EQ(h.readFile("OUT.map"), SmallMap);
}

TEST(SaveMap, ACompressedMapWithAPointOutsideTheFrameIsSavedAsciiAndSaysSo) {
  // Marked COMPRESSED, then a point moved to X = 2048: its three bytes cannot be written.
  EditorHarness h;
  h.useMap(SmallMap);
  h.editor->state.compressed = true;
  // Slot 3 holds the second point, "110,205" in the file.
  h.editor->document.x[3] = 2048;
  // The notice on row 43 is already there while the name is being asked, so the user learns of the
  // change before anything is written.
  h.keys(h.textShot("asked.txt") + "C:\\OUT.MAP\n");
  ASSERT_EQ(h.run(saveMap), -1);
  EXPECT_EQ(h.textShotRows("asked.txt").at(42), "POINTS OUT OF RANGE.  CANNOT COMPRESS");
  // The flag is dropped, not just ignored for this save, so the state agrees with the ASCII file.
  EXPECT_FALSE(h.editor->state.compressed);
  std::string expected = SmallMap;
  expected.replace(expected.find("110,205"), 7, "2048,205");
  EXPECT_EQ(h.readFile("OUT.MAP"), expected);
}

TEST(SaveMap, AFailedSaveKeepsTheOldFileAndTheCountAndAsksAgain) {
  struct Case {
    const char* name;
    FileFaults faults;
    const char* message;
  };
  const Case cases[] = {
      {"write protected", {0, PermissionDenied, 0}, " WRITE PROTECTED!..."},
      {"no disk", {0, DiskNotReady, 0}, "no disk!"},
      {"disk full", {0, 0, DiskFull}, " DISK FULL!..."},
      {"device error while writing", {0, 0, DeviceIoError}, "  I/O-error-User-logoff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Given up with Esc: nothing written, nothing forgotten.
    {
      EditorHarness h;
      h.useMap(SmallMap);
      h.writeFile("OLD.MAP", "old bytes");
      h.editor->state.mapFileName = "C:\\OLD.MAP";
      h.editor->state.modifiedCount = 3;
      h.platform->files.faults = c.faults;
      // A file's device error is the save's own failure, not one more serial retry.
      h.editor->state.serialRetryCount = SerialRetryLimit;
      // The picture is taken after the failed attempt and before Esc, when message and question
      // are on the screen together.
      h.keys("C:\\TRY.MAP\n" + h.textShot("failed.txt") + "<Esc>");
      ASSERT_EQ(h.run(saveMap), -1);
      EXPECT_TRUE(anyRowHas(h.textShotRows("failed.txt"), c.message));
      // The name question comes back at once, offering the name just tried.
      EXPECT_EQ(h.textShotRows("failed.txt").at(40), "Enter file name to save (C:\\TRY.MAP)");
      EXPECT_EQ(h.readFile("OLD.MAP"), "old bytes");
      EXPECT_EQ(h.editor->state.modifiedCount, 3);
      // The question offers TRY.MAP, but the map's own name changes only when a save succeeds.
      EXPECT_EQ(h.editor->state.mapFileName, "C:\\OLD.MAP");
      EXPECT_EQ(h.row(41), " The map was NOT saved.");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.directory),
                              std::filesystem::directory_iterator()),
                2);  // OLD.MAP and failed.txt: no temporary file left behind
    }
    // The question comes back at once and another name saves the map.
    {
      EditorHarness h;
      h.useMap(SmallMap);
      h.writeFile("OLD.MAP", "old bytes");
      h.editor->state.mapFileName = "C:\\OLD.MAP";
      h.editor->state.modifiedCount = 3;
      // A fault strikes one attempt: nothing resets it here, and the second save goes through.
      h.platform->files.faults = c.faults;
      // The empty answer picks OLD.MAP itself, so the failing save aims at an existing file, whose
      // bytes must survive.
      h.keys("\n" + h.textShot("again.txt") + "C:\\NEW.MAP\n");
      ASSERT_EQ(h.run(saveMap), -1);
      EXPECT_EQ(h.textShotRows("again.txt").at(40), "Enter file name to save (C:\\OLD.MAP)");
      EXPECT_EQ(h.readFile("OLD.MAP"), "old bytes");
      EXPECT_EQ(h.readFile("NEW.MAP"), SmallMap);
      EXPECT_EQ(h.editor->state.modifiedCount, 0);
      EXPECT_EQ(h.editor->state.mapFileName, "C:\\NEW.MAP");
    }
  }
}

TEST(SaveMap, NoNameAtAllIsNotASave) {
  EditorHarness h;
  h.useMap(SmallMap);
  h.editor->state.modifiedCount = 1;
  // With no earlier name to fall back on, the empty answer brings the question back and Esc then
  // ends it.
  h.keys("\n<Esc>");
  ASSERT_EQ(h.run(saveMap), -1);
  EXPECT_EQ(h.editor->state.modifiedCount, 1);
  EXPECT_EQ(h.row(41), " The map was NOT saved.");
}

TEST(SaveMap, AFullDeviceIsReportedAndTheQuestionComesBack) {
  EditorHarness h;
  h.useMap(SmallMap);
  h.editor->state.mapFileName = "\\dev\\full";  // the host's always-full device
  h.editor->state.modifiedCount = 2;
  // Here the failure comes from the host's own write and not from an injected fault. The two
  // pictures follow each other without an answer in between, so the message and the renewed
  // question are both taken before the new name is typed.
  h.keys("\n" + h.textShot("full.txt") + h.textShot("again.txt") + "C:\\KEPT.MAP\n");
  ASSERT_EQ(h.run(saveMap), -1);
  EXPECT_TRUE(anyRowHas(h.textShotRows("full.txt"), " DISK FULL!..."));
  EXPECT_EQ(h.textShotRows("again.txt").at(40), "Enter file name to save (\\dev\\full)");
  EXPECT_EQ(h.readFile("KEPT.MAP"), SmallMap);
  EXPECT_EQ(h.editor->state.modifiedCount, 0);
}

TEST(SaveMap, ANameTheHostCannotUseIsReportedAndTheQuestionComesBack) {
  EditorHarness h;
  h.useMap(SmallMap);
  h.editor->state.modifiedCount = 2;
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
  h.keys("C:\\" + std::string(300, 'N') + "\n" + h.textShot("bad.txt") + "C:\\KEPT.MAP\n");
  ASSERT_EQ(h.run(saveMap), -1);
  const std::vector<std::string> rows = h.textShotRows("bad.txt");
  EXPECT_TRUE(anyRowHas(rows, " BAD FILE NAME!..."));
  // rfind with position 0 tests for a beginning; the full name is too long for the row, so only
  // its start is compared.
  EXPECT_EQ(rows.at(40).rfind("Enter file name to save (C:\\NNN", 0), 0u);
  EXPECT_EQ(h.readFile("KEPT.MAP"), SmallMap);
  EXPECT_EQ(h.editor->state.modifiedCount, 0);
}

TEST(SaveMap, AMapBeyondTheHostLimitsShowsTheCautionPageAfterSaving) {
  std::string bytes = crlfLines({"39.5,\"\"", "77,\"\"", "900,\"\"", "38.9,\"\"", "76.1,\"\"",
                                 "33,\"\"", "1,\"\"", "ASCII", "0,0", " 3 ,A"});
  // The feature gets exactly HostPointLimit points, yet its marker and the end marker count too.
  // That makes 3002 slots, the number shown on the page, and puts the map over the limit of 3000.
  for (int i = 1; i <= HostPointLimit; ++i) bytes += std::to_string(i) + ",5\r\n";
  bytes += crlfLines({" 0,-1", "0,end"});
  EditorHarness h;
  h.useMap(bytes);
  ASSERT_EQ(h.editor->document.pointCount, HostPointLimit + 2);
  // The blank at the end is the key that leaves the caution page.
  h.keys("C:\\BIG.MAP\n" + h.textShot("caution.txt") + " ");
  ASSERT_EQ(h.run(saveMap), -1);
  const std::vector<std::string> rows = h.textShotRows("caution.txt");
  ASSERT_GE(rows.size(), 43u);
  EXPECT_EQ(rows[8], std::string(28, ' ') + "CAUTION!");
  EXPECT_EQ(rows[11], "            The number of points, 3002 is greater than 3000");
  EXPECT_EQ(rows[17], std::string(11, ' ') + " Therefore this map will not work with VIKO (yet)");
  EXPECT_EQ(rows[42], "HIT any key to continue... ? _");
  // The warning does not shorten the map: all its points are in the file.
  EXPECT_EQ(h.readFile("BIG.MAP"), bytes);
}

TEST(Listings, ListTheDefaultOrTheTypedPattern) {
  EditorHarness h;
  std::filesystem::create_directories(h.path("viko/MAPS"));
  std::filesystem::create_directories(h.path("TRACKS"));
  h.writeFile("viko/MAPS/BALT.map", SmallMap);
  h.writeFile("TRACKS/MAY.HST", "x");
  h.keys("\n");
  ASSERT_EQ(h.run(listMapFiles), -1);
  // The name is looked for on the whole screen, because its place depends on how the listing is
  // laid out.
  EXPECT_NE(h.screen().find("BALT.map"), std::string::npos);
  EXPECT_EQ(h.row(7), "Enter Filespec for searching the DIRECTORY (\\viko\\MAPS\\*.map)?");
  // The answer ends its row; two empty rows, then the listing.
  EXPECT_EQ(h.row(8), "");
  EXPECT_EQ(h.row(9), "");
  EXPECT_EQ(h.row(10), "\\viko\\MAPS");
  // The pattern has neither wildcard nor extension and still has to find MAY.HST.
  h.keys("C:\\TRACKS\\MAY\n");
  ASSERT_EQ(h.run(listTrackFiles), -1);
  EXPECT_NE(h.screen().find("HISTORY FILES DIRECTORY"), std::string::npos);
  EXPECT_NE(h.screen().find("MAY.HST"), std::string::npos);
}

}  // namespace
