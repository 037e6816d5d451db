/*
 * Drives the command loop, the quit dialogue, start-up and the mouse decoder with scripted keys,
 * serial bytes or window keys, then checks the document, view, screen and files left behind. A
 * test prepares its map and input first and then calls run, which gives 3 when the script ends
 * with the editor still waiting and 0 when the editor quits. The editor keeps its state between
 * two runs of one harness, so a test can add keys and go on. A textShot in the script saves the
 * screen at that moment, and textShotRows reads it back with rows counted from 0.
 */
#include "editor/commands/main_loop.h"
#include "editor/commands/start_up.h"
#include "editor/core/map_drawing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/core/map_files.h"
#include "editor/core/prompts.h"
#include "map/map_codec.h"
#include "editor/core/viewport.h"
#include "editor/devices/serial_mouse.h"
#include "support/editor_harness.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A one-Feature map with the given point lines, ended as VORLANE ends its files.
std::string mapWithPoints(std::initializer_list<std::string_view> points) {
  // The point lines follow this fixed head, each closed with CR LF, and the 0,-1 line ends the
  // list. The document's pointCount is larger than the number of lines given: the load test passes
  // one point and expects 3.
  std::string bytes = crlfLines({"39.5,\"\"", "77,\"\"", "900,\"\"", "38.94444,\"\"", "76.16,\"\"",
                                 "33.33333,\"\"", "1,\"\"", "ASCII", "0,0", " 3 ,A"});
  for (std::string_view point : points) bytes += std::string(point) + "\r\n";
  return bytes + " 0,-1\r\n";
}

// The harness with a map loaded and drawn, as the loop finds it after a load.
void showMap(EditorHarness& h, std::string_view bytes = SmallMap) {
  // The map has to be in use before the cursor is centred, so that the cursor starts from this
  // map's view.
  h.useMap(bytes);
  cursorToCentre(*h.editor);
  h.editor->state.screen.screenMode = ScreenMode::map;
}

// On the PC keyboard an extended key arrives as a zero byte and a second byte, and for these keys
// the second byte is also a capital letter: PgDn is Q, Up is H, Down is P, Right is M. If the loop
// looked at that byte alone, PgDn would ask to quit and Up would open the help page.
TEST(MainLoop, ExtendedCodesThatEqualLettersNeverReachTheOrdinaryKeys) {
  struct Case {
    const char* key;
    // Checks the effect from the view and cursor before the key (s: screen pixels per degree).
    void (*check)(const Editor& e, const Viewport& before, const Cursor& cursor);
  };
  const Case cases[] = {
      {"<PgDn>", [](const Editor& e, const Viewport& v, const Cursor&) {
         EXPECT_FLOAT_EQ(e.view.range, v.range / 2);
       }},
      {"<PgUp>", [](const Editor& e, const Viewport& v, const Cursor&) {
         EXPECT_FLOAT_EQ(e.view.range, v.range * 2);
       }},
      {"<Up>", [](const Editor& e, const Viewport& v, const Cursor& c) {
         // An arrow key moves the cursor by 4 screen pixels, turned into degrees by dividing by
         // the pixels per degree.
         EXPECT_FLOAT_EQ(e.cursor.cursorLat, c.cursorLat + 4 / v.screenPerDegree);
       }},
      {"<Down>", [](const Editor& e, const Viewport& v, const Cursor& c) {
         EXPECT_FLOAT_EQ(e.cursor.cursorLat, c.cursorLat - 4 / v.screenPerDegree);
         // A Down key taken for the letter P would have gone to the previous feature.
         EXPECT_EQ(e.state.selection.currentFeature, 1);
       }},
      {"<Left>", [](const Editor& e, const Viewport& v, const Cursor& c) {
         // Longitude counts positive to the west, so Left adds to it and Right subtracts.
         EXPECT_FLOAT_EQ(e.cursor.cursorLon, c.cursorLon + 4 / v.screenPerDegree);
       }},
      {"<Right>", [](const Editor& e, const Viewport& v, const Cursor& c) {
         EXPECT_FLOAT_EQ(e.cursor.cursorLon, c.cursorLon - 4 / v.screenPerDegree);
         EXPECT_EQ(e.platform.display.visiblePage, 1);  // no menu, no help page
       }},
      {"<Home>", [](const Editor& e, const Viewport&, const Cursor& c) {
         EXPECT_FLOAT_EQ(e.view.centreLat, c.cursorLat);
         EXPECT_EQ(e.state.selection.currentPoint, 2);
       }},
      {"<End>", [](const Editor& e, const Viewport&, const Cursor&) {
         EXPECT_FLOAT_EQ(e.view.centreLat, 38.94444f);
         EXPECT_FALSE(e.state.settings.autoCentre);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EditorHarness h;
    showMap(h);
    // Moves the cursor off the centre of the view. Without this, Home would have nothing to change
    // and its check would pass even if the key did nothing.
    h.editor->cursor.cursorLat += 0.01f;
    // The view and cursor are copied here, after the shift and before the key, because the checks
    // compare against the state just before the key.
    const Viewport before = h.editor->view;
    const Cursor cursor = h.editor->cursor;
    h.keys(c.key);
    EXPECT_EQ(h.run(mainLoop), 3);  // the script ran out: nothing quit
    EXPECT_EQ(h.editor->state.screen.screenMode, ScreenMode::map);
    EXPECT_THAT(h.screen(), Not(HasSubstr("Really quit")));
    c.check(*h.editor, before, cursor);
  }
}

// The redraw after a zoom key keeps the range between the widest and the smallest the scale allows.
TEST(MainLoop, ZoomKeysStopAtTheWidestAndSmallestRange) {
  struct Case {
    const char* name;
    float range;
    int presses;
    const char* key;
    float expected;
  };
  // Six presses halve 32 to 16, 8, 4, 2, 1 and 0.5. The seventh would give 0.25, below the limit,
  // so it and the five after it leave 0.5 in place. In the other case 8192 would double to 16384
  // and is held instead.
  const Case cases[] = {
      {"PgUp at the widest", 8192, 1, "<PgUp>", 8192},
      {"PgDn down to 320 / 900", 32, 12, "<PgDn>", 0.5f},  // 0.25 is below 0.356
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    showMap(h, mapWithPoints({"100,200", "110,205"}));
    h.editor->view.range = c.range;
    std::string keys;
    for (int i = 0; i < c.presses; ++i) keys += c.key;
    h.keys(keys);
    EXPECT_EQ(h.run(mainLoop), 3);
    EXPECT_FLOAT_EQ(h.editor->view.range, c.expected);
  }
}

TEST(MainLoop, OrdinaryKeysAreUpperCasedAndDispatched) {
  EditorHarness h;
  showMap(h);
  Editor& e = *h.editor;
  const float s = e.view.screenPerDegree;
  const Cursor start = e.cursor;
  // The lower-case letters must act like capitals. Each text shot stands between two page keys
  // because the next key replaces the page it has to record; the final space returns to the map.
  h.keys("r+8h" + h.textShot("help.txt") + "h" + h.textShot("version.txt") + " ");
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_EQ(e.state.selection.currentPoint, 3);  // R then + : point 3 of feature 1
  EXPECT_EQ(e.state.selection.currentFeature, 1);
  // The 8 key moves the cursor up by 20 pixels, five times the step of an arrow key, and R and +
  // leave the cursor where it is.
  EXPECT_FLOAT_EQ(e.cursor.cursorLat, start.cursorLat + 20 / s);
  // Index 42 is screen row 43, since the saved rows count from 0.
  EXPECT_EQ(h.textShotRows("help.txt").at(42),
            " HIT H AGAIN FOR MORE HELP SCREENS, OR SPACE BAR FOR MAP...");
  EXPECT_EQ(h.textShotRows("version.txt").at(42), " H for HELP or SPACE BAR for map...");
  // Space on the help or version page only shows the map page again.
  EXPECT_EQ(e.state.screen.screenMode, ScreenMode::map);
  EXPECT_EQ(e.platform.display.visiblePage, 1);
  EXPECT_TRUE(e.state.screen.mapPageShown);
}

TEST(MainLoop, TheEditLockTakesOnlyAddDeleteLockAndMove) {
  EditorHarness h;
  showMap(h, mapWithPoints({"100,200", "110,205", "120,210"}));
  Editor& e = *h.editor;
  h.keys("EL");  // EDIT Lock
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_TRUE(e.state.editLocked);
  EXPECT_EQ(pixelAt(e.platform.display, 0, 0), 15);  // the lock frame
  EXPECT_EQ(pixelAt(e.platform.display, 636, 347), 15);
  // While locked, d deletes without going through the EDIT menu. C still opens the CHANGE menu,
  // and x, which is none of its letters, closes it again, so that the final L reaches the loop and
  // releases the lock.
  h.keys("d" + h.textShot("locked.txt") + "C" + h.textShot("change.txt") + "xL");
  EXPECT_EQ(h.run(mainLoop), 3);
  // The frame corner is black again, so unlocking also removed the frame.
  EXPECT_EQ(pixelAt(e.platform.display, 0, 0), 0);
  EXPECT_EQ(e.document.pointCount, 4);  // D deleted the current point at once
  EXPECT_TRUE(anyRowHas(h.textShotRows("locked.txt"), "*** EDIT IS LOCKED ON ***"));
  EXPECT_EQ(h.textShotRows("change.txt").at(42).rfind("CHANGE:", 0), 0u);
  EXPECT_FALSE(e.state.editLocked);  // L unlocked
}

TEST(ReadMousePacket, DecodesMovementAndButtons) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string key;
    // Right is therefore negative here, and so is down for the latitude.
    float lonChange;  // in counts of mouseLonScale, west positive
    float latChange;
  };
  // The low six bits of the second and third byte carry the movement, with values from 32 up
  // standing for negative ones. In "left and up" 0xA8 holds 40, and 40 - 64 = -24 to the right,
  // which is 24 west; 0xBF holds 63, or -1 down, which is 1 up. A second byte without its top bit
  // counts as no sideways movement, while the third byte still applies. The left button's key
  // starts with a zero byte, so its string needs an explicit length.
  const Case cases[] = {
      {"left button", "\xE0\x80\x80", std::string("\0\x1e", 2), 0, 0},
      {"right button", "\xD0\x80\x80", "\r", 0, 0},
      {"both buttons", "\xF0\x80\x80", "\r", 0, 0},
      {"right and down", "\xC0\x85\x83", "", -5, -3},
      {"left and up", "\xC0\xA8\xBF", "", 24, 1},
      {"second byte without top bit", "\xC0\x05\x85", "", 0, -5},
      {"not a report start", "\x85", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    showMap(h);
    Editor& e = *h.editor;
    // The two scales differ so that a swap of the axes would show up in the result.
    e.state.devices.mouseLonScale = 0.5f;
    e.state.devices.mouseLatScale = 0.25f;
    const Cursor start = e.cursor;
    // The decoder is called directly rather than through the loop, so the key it made is still in
    // the turn state for the check below.
    h.feedSerial(c.bytes);
    readMousePacket(e);
    EXPECT_EQ(e.state.turn.key, c.key);
    EXPECT_FLOAT_EQ(e.cursor.cursorLon, start.cursorLon + c.lonChange * 0.5f);
    EXPECT_FLOAT_EQ(e.cursor.cursorLat, start.cursorLat + c.latChange * 0.25f);
  }
}

TEST(MainLoop, BothMouseButtonsGiveEnterAndStartTheSearch) {
  EditorHarness h;
  showMap(h);
  h.editor->state.devices.mouseOpen = true;
  h.editor->state.devices.mouseLonScale = h.editor->state.devices.mouseLatScale = 0.001f;
  h.feedSerial("\xF0\x80\x80");
  // The script holds a wait and no key, so the Enter seen below can only come from the mouse
  // packet.
  h.keys("<Wait:1>");
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_EQ(h.editor->state.selection.searchStartPoint, 1);
  EXPECT_EQ(h.editor->state.turn.lastCommand, "\r");
  EXPECT_EQ(h.editor->document.pointCount, 4);  // no point added
}

TEST(MainLoop, PoorMansMouseCalibrationCountsDownWithoutAddingPoints) {
  EditorHarness h;
  showMap(h);
  Editor& e = *h.editor;
  e.state.devices.mouseCalibrationStep = 4;
  const int points = e.document.pointCount;
  // The first two marks enclose an 8, which moves the cursor 20 pixels up, and the answer 2 gives
  // 2 / 20 = 0.1 degrees for each. The next two enclose a 4, and the answer 3 gives 3 / 20 = 0.15
  // for the longitude. Each mark uses up one of the four steps.
  h.keys("<A-A>8<A-A>" + h.textShot("lat.txt") + "2\n<A-A>4<A-A>" + h.textShot("lon.txt") +
         "3\n");
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_EQ(e.state.devices.mouseCalibrationStep, 0);
  EXPECT_EQ(e.document.pointCount, points);
  EXPECT_NEAR(e.state.devices.mouseLatScale, 2.0f / 20, 1e-4);
  EXPECT_NEAR(e.state.devices.mouseLonScale, 3.0f / 20, 1e-4);
  EXPECT_EQ(h.textShotRows("lat.txt").at(40), "Enter total LAT moved in Degrees");
  EXPECT_EQ(h.textShotRows("lon.txt").at(40), "Enter total LONG moved in Degrees");
  // With the step count at 0 the same key is an ordinary add again, which shows that the
  // calibration has let go of it.
  h.keys("<A-A>");  // the fifth press adds a point
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_EQ(e.document.pointCount, points + 1);

  // Marks clicked without moving in between give no scale: the old ones are kept.
  e.state.devices.mouseCalibrationStep = 4;
  // The cursor stays put between the marks, so the distance to divide by would be zero.
  h.keys("<A-A><A-A>2\n<A-A><A-A>3\n");
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_EQ(e.state.devices.mouseCalibrationStep, 0);
  EXPECT_NEAR(e.state.devices.mouseLatScale, 2.0f / 20, 1e-4);
  EXPECT_NEAR(e.state.devices.mouseLonScale, 3.0f / 20, 1e-4);
}

TEST(MainLoop, EnterPlacesAPendingLabelAndSearchesOnlyWhileFrozen) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    EditorHarness h;
    showMap(h);
    Editor& e = *h.editor;
    e.state.selection.pendingLabelMove = true;
    e.state.selection.currentLabel = 1;
    // Enter normally starts a search, as the mouse button test shows. When it has just placed a
    // label it goes on to the search only if the display is frozen, so searchStartPoint stays 0 in
    // the other case.
    e.state.screen.displayFrozen = frozen;
    e.cursor.cursorLat = 39.1f;
    e.cursor.cursorLon = 76.3f;
    h.keys("\n");
    EXPECT_EQ(h.run(mainLoop), 3);
    EXPECT_FLOAT_EQ(e.document.labelLat[1], 39.1f);
    EXPECT_FLOAT_EQ(e.document.labelLon[1], 76.3f);
    EXPECT_FALSE(e.state.selection.pendingLabelMove);
    EXPECT_EQ(e.state.selection.searchStartPoint, frozen ? 1 : 0);
  }
}

TEST(MainLoop, APendingLabelThatNoLongerExistsIsNotWritten) {
  EditorHarness h;
  showMap(h);
  Editor& e = *h.editor;
  // Labels are numbered from 1, so the count plus one is the first slot after the last label. Its
  // latitude must stay 0, and the pending flag must still be cleared, or every later Enter would
  // try the move again.
  const int unused = e.document.labelCount + 1;  // e.g. removed since LABELS Move
  e.state.selection.pendingLabelMove = true;
  e.state.selection.currentLabel = unused;
  e.cursor.cursorLat = 39.1f;
  h.keys("\n");
  EXPECT_EQ(h.run(mainLoop), 3);
  EXPECT_FLOAT_EQ(e.document.labelLat[unused], 0);
  EXPECT_FALSE(e.state.selection.pendingLabelMove);
}

TEST(MarkCompressed, RefusesPointsOutsideTheCompressedFrame) {
  struct Case {
    const char* name;
    std::string bytes;
    bool compressed;
  };
  // X may run from 0 to 2047 and Y from 0 to 1023; the failing cases lie one step outside. The
  // closing 0,-1 line has a negative Y as well, yet it must not count as a point out of range.
  const Case cases[] = {
      {"all inside, end marker -1", mapWithPoints({"1,0", "2047,1023"}), true},
      {"X = 2048", mapWithPoints({"100,200", "2048,5"}), false},
      {"Y = 1024", mapWithPoints({"100,1024"}), false},
      {"negative X", mapWithPoints({"-1,5"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    showMap(h, c.bytes);
    h.editor->state.modifiedCount = 2;
    h.keys("<S-F3>");
    EXPECT_EQ(h.run(mainLoop), 3);
    EXPECT_EQ(h.editor->state.settings.compressed, c.compressed);
    // Marking the map counts as one change, taking 2 to 3, while a refusal leaves the count alone.
    EXPECT_EQ(h.editor->state.modifiedCount, c.compressed ? 3 : 2);
    // Comparing two truth values checks both directions: the message appears on a refusal and is
    // absent otherwise.
    EXPECT_EQ(h.row(20) == "         POINTS OUT OF RANGE.  CANNOT COMPRESS", !c.compressed);
    EXPECT_EQ(h.screen().find("COMPRESSED") != std::string::npos, c.compressed);
  }
}

TEST(QuitEditor, AsksToSaveOnlyAChangedMap) {
  struct Case {
    const char* name;
    int modified;
    int writeFault;
    std::string first;   // the answer to "Really quit"
    std::string rest;
    int status;          // -1: back to the map
    int modifiedAfter;
    bool saved;
  };
  // At both questions only N declines, so even Esc goes ahead. A save then needs a further Enter
  // and a file name. In the last case opening the file fails and Esc gives up, which returns to
  // the map with all 3 changes still counted.
  const Case cases[] = {
      {"unchanged, Enter quits", 0, 0, "\n", "", 0, 0, false},
      {"unchanged, N stays", 0, 0, "n", "", -1, 0, false},
      {"changed, N does not save", 3, 0, "y", "n", 0, 3, false},
      {"changed, any key saves", 3, 0, "<Esc>", "\nC:\\Q.MAP\n", 0, 0, true},
      {"changed, save given up stays", 3, PermissionDenied, "\n", "\nC:\\Q.MAP\n<Esc>", -1,
       3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    showMap(h);
    h.editor->state.modifiedCount = c.modified;
    h.editor->state.files.mapFileName = "C:\\OLD.MAP";
    h.platform->files.faults.openForWriteError = c.writeFault;
    // The second shot is scripted only for a changed map, because an unchanged one gets no save
    // question.
    h.keys(h.textShot("first.txt") + c.first + (c.modified != 0 ? h.textShot("second.txt") : "") +
           c.rest);
    EXPECT_EQ(h.run(quitEditor), c.status);
    // An empty script proves that no fewer questions were asked than the case has answers for.
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(h.editor->state.modifiedCount, c.modifiedAfter);
    EXPECT_EQ(std::filesystem::exists(h.path("Q.MAP")), c.saved);
    if (c.saved) {
      // The change count was set by hand and the map itself never touched, so the saved bytes must
      // equal the loaded ones.
      EXPECT_EQ(h.readFile("Q.MAP"), SmallMap);
    }
    EXPECT_EQ(h.textShotRows("first.txt").at(42), "Really quit VELDOR (Y/N) [Y] ? _");
    if (c.modified != 0) {
      EXPECT_EQ(h.textShotRows("second.txt").at(42),
                "**** MAP HAS BEEN MODIFIED 3TIMES BUT NOT SAVED!!!  SAVE NOW? (Y) ? _");
    }
    // Stops the test here if nothing sounded, since the next line reads the first tone.
    ASSERT_FALSE(h.platform->tone.played.empty());
    EXPECT_EQ(h.platform->tone.played[0].frequency, 1200);
  }
}

// A window close is the quit key only where the loop waits for a command: in the quit dialogue's
// questions and the file name it is no key, and the question stays for the keys after it.
TEST(MainLoop, AWindowCloseIsTheQuitKeyOnlyAtTheCommandWait) {
  const std::string close(WindowCloseMark);
  struct Case {
    const char* name;
    int modified;
    std::vector<std::string> typed;  // into the window, in this order
    int status;                      // 3: the loop still waits for a command
    std::vector<std::string> written;
  };
  // In the first case the first close opens the quit question, the second is ignored there and N
  // returns to the loop. In the second case a close comes before each answer and must be skipped,
  // so that Y quits, Y saves and Enter accepts the offered name OLD.MAP.
  const Case cases[] = {
      {"unchanged: a close does not answer the quit question", 0, {close, close, "N"}, 3, {}},
      {"changed: nor the save question and the file name", 3,
       {close, "Y", close, "Y", close, "\r"}, 0, {"OLD.MAP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    showMap(h);
    h.editor->state.modifiedCount = c.modified;
    h.editor->state.files.mapFileName = "C:\\OLD.MAP";
    h.platform->windowCloseKey = "Q";  // as veldor's window has it
    for (const std::string& key : c.typed) h.platform->keyboard.queue.push_back(key);
    EXPECT_EQ(h.run(mainLoop), c.status);
    EXPECT_TRUE(h.platform->keyboard.queue.empty());
    std::vector<std::string> written;
    // Directory entries come in no fixed order; the comparison works because each case expects at
    // most one file.
    for (const auto& entry : std::filesystem::directory_iterator(h.directory))
      written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, c.written);  // saved under the name offered, not one a close typed
  }
}

TEST(MainLoop, ASaveGivenUpSaysSoOnTheRedrawnMap) {
  // FILES Save and the quit dialogue both redraw the map after the save question.
  for (const char* keys : {"FS<Esc>", "Q\n\n<Esc>"}) {
    SCOPED_TRACE(keys);
    EditorHarness h;
    showMap(h);
    h.editor->state.modifiedCount = 2;
    h.keys(std::string(keys) + h.textShot("after.txt"));
    EXPECT_EQ(h.run(mainLoop), 3);
    EXPECT_EQ(h.textShotRows("after.txt").at(40), " The map was NOT saved.");
    EXPECT_EQ(h.editor->state.modifiedCount, 2);
    EXPECT_EQ(h.editor->state.screen.screenMode, ScreenMode::map);
  }
}

TEST(MainLoop, AnErrorBeyondRepairAbandonsTheCommandAndTheLoopGoesOn) {
  EditorHarness h;
  showMap(h);
  Editor& e = *h.editor;
  // The mouse has to count as open, or the loop would have no reason to poll the line that was
  // hung up.
  e.state.devices.mouseOpen = true;
  h.hangUpSerial();  // every poll of the device now fails
  const float range = e.view.range;
  h.keys("xxxxx" + h.textShot("error.txt") + "\n<PgDn>");
  EXPECT_EQ(h.run(mainLoop), 3);
  const std::vector<std::string> rows = h.textShotRows("error.txt");
  EXPECT_TRUE(anyRowHas(rows, "  I/O-error-User-logoff"));
  EXPECT_TRUE(anyRowHas(rows, "Error beyond repair. Number =  57"));
  EXPECT_TRUE(anyRowHas(rows, "Hit ENTER to resume?"));
  // If the device stayed open, the next poll would fail in the same way and the loop could not go
  // on.
  EXPECT_FALSE(e.state.devices.mouseOpen);   // the failing device was given up
  EXPECT_FLOAT_EQ(e.view.range, range / 2);  // the loop took the next key
  EXPECT_EQ(e.document.pointCount, 4);       // the map is as it was
  EXPECT_THAT(h.screen(), Not(HasSubstr("Error beyond repair")));  // redrawn
}

TEST(StartEditor, LoadsAgainWithFreshSettingsAfterFilesLoad) {
  EditorHarness h;
  h.writeFile("A.MAP", SmallMap);
  h.writeFile("B.MAP", mapWithPoints({"5,5"}));
  // The space leaves the opening page, and the first map is loaded by name without its extension.
  // Shift-F3 then marks it as compressed before FILES Load asks for the second map. A change count
  // carried over from the first map would bring up a save question at the quit, for which the
  // script has no answer.
  h.keys(" " + h.textShot("question.txt") + "C:\\A\n<S-F3>FLC:\\B\nQ\n");
  EXPECT_EQ(h.run(startEditor), 0);
  EXPECT_EQ(h.keysLeft(), 0u);  // the quit asked no save question
  Editor& e = *h.editor;
  EXPECT_EQ(e.state.files.mapFileName, "C:\\B.MAP");
  EXPECT_EQ(e.document.pointCount, 3);
  EXPECT_EQ(e.document.labelCount, 0);
  EXPECT_EQ(e.state.modifiedCount, 0);
  EXPECT_EQ(h.textShotRows("question.txt").at(40),
            " MAP FILENAME, or NEW, ? for list, or Q to quit)");
}

TEST(StartEditor, ALoadStoppedEarlyShowsItsReasonOnTheDrawnMap) {
  EditorHarness h;
  const std::string bytes = mapWithPoints({"100,200", "40000,5", "110,205"});
  MapDocument expected;
  // Decoding the same bytes directly supplies the expected message and point count, so the test
  // follows the decoder's wording.
  const MapDecodeResult result = decodeMap(bytes, expected);
  // Without a problem text the comparison below would only match one empty row with another.
  ASSERT_FALSE(result.problem.empty());
  h.writeFile("BAD.MAP", bytes);
  h.keys(" BAD\n" + h.textShot("map.txt") + "Q\n");
  EXPECT_EQ(h.run(startEditor), 0);
  EXPECT_EQ(h.textShotRows("map.txt").at(40), result.problem);
  // The points read before the stop are kept, so the drawn map is the part that could be decoded.
  EXPECT_EQ(h.editor->document.pointCount, expected.pointCount);
}

}  // namespace
