#include "editor/devices/digitizer.h"

#include <gtest/gtest.h>

#include "editor/commands/start_up.h"
#include "editor/core/error_handler.h"
#include "editor/devices/serial_mouse.h"
#include "map/map_codec.h"
#include "device_rig.h"

namespace {

constexpr int LineTone = 150;       // a tablet line came
constexpr int AttentionTone = 1200; // a line passed over, a point refused

// The calibration the set-up tests make from the presses at 3000,4000 (upper point) and
// 2000,3000 (lower point), half a degree apart each way.
void expectReferencePoints3000And2000(const DigitizerCalibration& k) {
  EXPECT_FLOAT_EQ(k.upperRawX, 3000);
  EXPECT_FLOAT_EQ(k.upperRawY, 4000);
  EXPECT_FLOAT_EQ(k.lowerRawX, 2000);
  EXPECT_FLOAT_EQ(k.lowerRawY, 3000);
  EXPECT_DOUBLE_EQ(k.latPerCount, 0.0005);
}

TEST(Digitizer, ReadsTheTabletLineFormsAndPassesOverAnythingElse) {
  struct Case {
    const char* name;
    std::string line;
    bool oneButtonMode;
    bool taken;
    float rawX, rawY;
    float button;  // the previous code is 2
  };
  const Case cases[] = {
      {"five digits and a button", "01234,05678,AP0", false, true, 3766, 5678, 0},
      {"four digits and a button", "1234,5678,AP3", false, true, 3766, 5678, 3},
      {"no second comma keeps the button", "1234,5678", false, true, 3766, 5678, 2},
      {"one-button mode makes every press 0", "1234,5678,AP3", true, true, 3766, 5678, 0},
      {"padded with blanks", " 1234, 5678 ,AP1", false, true, 3766, 5678, 1},
      {"no comma", "12345678", false, false, 0, 0, 2},
      {"a letter in X", "12a4,5678,AP0", false, false, 0, 0, 2},
      {"three digits", "123,5678,AP0", false, false, 0, 0, 2},
      {"six digits", "1234,567890,AP0", false, false, 0, 0, 2},
      {"a button that is no digit", "1234,5678,AP", false, false, 0, 0, 2},
      {"over-long", "01234,05678,AP0" + std::string(20, '0'), false, false, 0, 0, 2},
      {"empty", "", false, false, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    rig.showMap();
    rig.openTablet();
    Editor& e = *rig.h.editor;
    e.digitizer.oneButtonMode = c.oneButtonMode;
    e.digitizer.digitizerButton = 2;
    const Cursor before = e.cursor;
    rig.deliver(c.line + "\r");
    EXPECT_EQ(readDigitizerPoint(e), c.taken);
    EXPECT_FLOAT_EQ(e.digitizer.digitizerButton, c.button);
    EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
    if (c.taken) {
      EXPECT_FLOAT_EQ(e.digitizer.rawX, c.rawX);
      EXPECT_FLOAT_EQ(e.digitizer.rawY, c.rawY);
      EXPECT_EQ(rig.tones(), std::vector<int>{LineTone});
    } else {
      EXPECT_FLOAT_EQ(e.digitizer.rawX, 0);  // nothing of the line is used
      EXPECT_FLOAT_EQ(e.cursor.cursorLat, before.cursorLat);
      EXPECT_FLOAT_EQ(e.cursor.cursorLon, before.cursorLon);
      EXPECT_EQ(rig.tones(), (std::vector<int>{LineTone, AttentionTone}));
    }
  }
}

TEST(Digitizer, BytesAfterTheLineAreDroppedAndALineFeedBeforeItSkipped) {
  DeviceRig rig;
  rig.showMap();
  rig.openTablet();
  Editor& e = *rig.h.editor;
  rig.deliver("\n02600,03400,AP0\r\n02000,0");
  ASSERT_TRUE(readDigitizerPoint(e));
  EXPECT_FLOAT_EQ(e.cursor.cursorLat, 39.2f);
  EXPECT_FLOAT_EQ(e.cursor.cursorLon, 76.7f);
  EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
}

TEST(DigitizerSetUp, SettingsTextsFollowThePortAndWordSizeAnswers) {
  struct Case {
    const char* port;
    const char* bits;
    const char* settings;
  };
  const Case cases[] = {
      {"1", "8", "COM1:9600,N,8,1,cs0,ds0,cd0"},
      {"2", "7", "COM2:9600,E,7,1,cs0,ds0,cd0"},
      {"2", "8", "COM2:9600,N,8,1,cs0,ds0,cd0"},
      {"1", "7", "COM1:9600,E,7,1,cs0,ds0,cd0"},
      {"", "", "COM1:9600,N,8,1,cs0,ds0,cd0"},
      {"3", "9", "COM1:9600,N,8,1,cs0,ds0,cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + "/" + c.bits);
    EXPECT_EQ(digitizerSettingsText(c.port, c.bits), c.settings);
  }
}

TEST(DigitizerSetUp, OpensThePortAskedForAndCalibratesFromTheTwoReferencePoints) {
  const std::string upper = "tablet 2000 4000 0\n";  // raw (3000, 4000)
  const std::string lower = "tablet 3000 3000 0\n";  // raw (2000, 3000)
  struct Case {
    const char* name;
    std::string portAnswer, bitsAnswer;
    int port;
    std::string lines;
    bool refused;  // a lower point on the upper one's level or vertical was asked again
  };
  const Case cases[] = {
      {"COM1, 8 bits", "1", "8", 1, upper + lower, false},
      {"COM2, 7 bits", "2", "7", 2, upper + lower, false},
      {"empty answers: COM1, 8 bits", "", "", 1, upper + lower, false},
      {"same raw X asked again", "1", "8", 1,
       upper + "tablet 2000 3000 0\n" + lower, true},
      {"same raw Y asked again", "1", "8", 1,
       upper + "tablet 3000 4000 0\n" + lower, true},
      {"a damaged line passed over", "1", "8", 1, upper + "line 30,00\n" + lower,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(c.port);
    rig.showMap();
    rig.awaitPressesWithoutGivingUp();
    Editor& e = *rig.h.editor;
    rig.play(c.lines);  // the presses as soon as the set-up has opened the port
    // Port, bits, Enter ends the echo test, four buttons, the upper and the lower point.
    rig.h.keys(c.portAnswer + "\n" + c.bitsAnswer + "\n\n4" + "39.5\n77\n" + "39\n76.5\n" +
               " " + rig.h.textShot("ready.txt"));
    // The page as the set-up leaves it, read when the next key is asked for.
    EXPECT_EQ(rig.h.run([](Editor& editor) {
      setUpDigitizer(editor);
      waitKey(editor.platform);
    }), 3);
    rig.finishPlaying();
    ASSERT_TRUE(rig.playerSawOpen);
    EXPECT_EQ(cfgetispeed(&rig.settingsSeen), static_cast<speed_t>(B9600));
    EXPECT_TRUE(e.state.devices.digitizerOpen);
    EXPECT_FALSE(e.digitizer.oneButtonMode);
    expectReferencePoints3000And2000(e.digitizer.calibration);
    EXPECT_DOUBLE_EQ(e.digitizer.calibration.lonPerCount, 0.0005);
    const std::vector<std::string> rows = rig.h.textShotRows("ready.txt");
    ASSERT_EQ(rows.size(), 43u);
    EXPECT_EQ(rows[11], "Digitizer reads raw values of 3000" + std::string(9, ' ') +
                            "4000  for this point.");
    EXPECT_EQ(rows[13], "Digitizer reads raw values of 2000" + std::string(9, ' ') +
                            "3000  for this point.");
    EXPECT_EQ(rows[15], "");  // a refusal message does not stay
    EXPECT_EQ(rows[16],
              "***** YOU ARE NOW READY TO USE THE DIGITIZER TO ENTER POINTS INTO VELDOR  *****");
    const std::vector<int> tones = rig.tones();
    EXPECT_EQ(std::count(tones.begin(), tones.end(), AttentionTone),
              c.refused || std::string(c.name).find("damaged") != std::string::npos ? 1 : 0);

    // A reading between the two points.
    rig.deliver("02500,03500,AP0\r");
    ASSERT_TRUE(readDigitizerPoint(e));
    EXPECT_FLOAT_EQ(e.cursor.cursorLat, 39.25f);
    EXPECT_FLOAT_EQ(e.cursor.cursorLon, 76.75f);
  }
}

TEST(DigitizerSetUp, AKeyEndsTheEchoTestAfterTheNextPressWhichIsNotAReferencePoint) {
  DeviceRig rig;
  rig.showMap();
  rig.awaitPressesWithoutGivingUp();
  Editor& e = *rig.h.editor;
  // A line for the echo test once the port is set up. Once the key has come (the echo page is
  // written as the editor looks for it), the press the last row asks for, then the reference
  // points.
  rig.play("tablet 1234 5678 2\nfile " + rig.h.path("echo.txt").string() +
           "\ntablet 4321 8765 0\ntablet 2000 4000 0\ntablet 3000 3000 0\n");
  // The key comes while the test awaits its second line; Enter at the button question means a
  // pen.
  rig.h.keys("\n\n<Wait:1000>" + rig.h.textShot("echo.txt") + "x" + rig.h.textShot("pen.txt") +
             "\n39.5\n77\n39\n76.5\n ");
  EXPECT_EQ(rig.h.run(setUpDigitizer), -1);
  rig.finishPlaying();
  const std::vector<std::string> echo = rig.h.textShotRows("echo.txt");
  EXPECT_EQ(echo.at(11).substr(0, 16), "01234,05678,AP2 ");  // in the text's left margin
  EXPECT_EQ(echo.at(12).substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(echo.at(42), "Hit ENTER and press 0 button on mouse to continue...");
  // The press after the key is echoed too, and the key is not the button question's answer.
  const std::vector<std::string> pen = rig.h.textShotRows("pen.txt");
  EXPECT_EQ(pen.at(12).substr(0, 16), "04321,08765,AP0 ");
  EXPECT_TRUE(anyRowHas(pen, "Is your digitizer FOUR (4) or more buttons, OR a PEN (1). [1]"));
  EXPECT_TRUE(e.digitizer.oneButtonMode);
  expectReferencePoints3000And2000(e.digitizer.calibration);
  EXPECT_EQ(e.state.turn.lastCommand, "");  // the echo test's key ran no command
}

TEST(DigitizerSetUp, ASecondSetUpGoesOnWithTheOpenPortAndReplacesTheCalibration) {
  DeviceRig rig;
  rig.showMap();
  rig.openTablet();
  Editor& e = *rig.h.editor;
  const int fd = rig.h.platform->serial.fd;
  // The presses wait at the open port; the echo test ends on its key before reading them.
  rig.deliver(tabletLineBytes(2000, 4000, 0) + tabletLineBytes(3000, 2000, 0));
  rig.h.keys("\n\n\n4" "39.5\n77\n" "38.5\n76.5\n ");
  EXPECT_EQ(rig.h.run(setUpDigitizer), -1);
  EXPECT_EQ(rig.h.platform->serial.fd, fd);
  EXPECT_TRUE(e.state.devices.digitizerOpen);
  EXPECT_DOUBLE_EQ(e.digitizer.calibration.latPerCount, 0.0005);  // 1 degree over 2000 counts
  EXPECT_FLOAT_EQ(e.digitizer.calibration.lowerLat, 38.5f);
}

TEST(DigitizerSetUp, TheSerialMouseKeepsThePort) {
  DeviceRig rig;
  rig.showMap();
  Editor& e = *rig.h.editor;
  rig.openPort("com1:1200,n,8,1,CS0,DS0,CD0");
  e.state.devices.mouseOpen = true;
  rig.h.keys("1\n8\n");
  EXPECT_EQ(rig.h.run(setUpDigitizer), -1);
  EXPECT_EQ(e.state.turn.lastErrorNumber, FileAlreadyOpen);
  EXPECT_FALSE(e.state.devices.digitizerOpen);
  EXPECT_TRUE(e.state.devices.mouseOpen);
  EXPECT_TRUE(serialOpen(*rig.h.platform));
  EXPECT_EQ(e.state.turn.notice, " The serial mouse already uses the port: no digitizer set-up.");
}

TEST(DigitizerSetUp, EscWhileALineIsAwaitedGivesTheSetUpUpAndClosesThePort) {
  // The tablet never answers.
  for (const char* keys : {"\n\n<Wait:300><Esc>", "\n\n\n4\n\n<Esc>"}) {
    SCOPED_TRACE(keys);  // in the echo test, at the upper point
    DeviceRig rig;
    rig.showMap();
    Editor& e = *rig.h.editor;
    e.digitizer.calibration.upperLat = 12;  // an earlier calibration stays
    rig.h.keys(keys);
    EXPECT_EQ(rig.h.run(setUpDigitizer), -1);
    EXPECT_FALSE(e.state.devices.digitizerOpen);
    EXPECT_FALSE(serialOpen(*rig.h.platform));
    EXPECT_FLOAT_EQ(e.digitizer.calibration.upperLat, 12);
    EXPECT_EQ(e.state.turn.notice, "DIGITIZER NOT ANSWERING.  Command cancelled.");
  }
}

TEST(DigitizerSetUp, APortThatCannotBeOpenedIsBeyondRepair) {
  struct Case {
    const char* name;
    void (*setUp)(Editor&);
    const char* answers;
  };
  const Case cases[] = {{"digitizer", setUpDigitizer, "1\n8\n"},
                        {"serial mouse", setUpSerialMouse, "1\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(2);  // COM1 names no device
    rig.showMap();
    rig.h.keys(c.answers + rig.h.textShot("error.txt") + "\n");
    EXPECT_THROW(rig.h.run(c.setUp), AbandonCommand);
    EXPECT_FALSE(rig.h.editor->state.devices.digitizerOpen);
    EXPECT_FALSE(rig.h.editor->state.devices.mouseOpen);
    EXPECT_FALSE(serialOpen(*rig.h.platform));
    EXPECT_TRUE(anyRowHas(rig.h.textShotRows("error.txt"), "Error beyond repair. Number =  68"));
  }
}

// The button codes as the main loop acts on them, with the pen at raw (2400, 3400): 39.2 N,
// 76.7 W, map pixel (270, 270) of the small map. A second press that only moves follows; a
// Feature begun by a code takes it as its first point.
TEST(DigitizerButtons, EachCodeActsOnTheDocument) {
  struct Case {
    const char* name;
    std::string keys;    // before the press
    int button;
    int slotsAdded;
    int colour;          // of the Feature begun, 0 for none
    const char* featureName;
  };
  const Case cases[] = {
      {"0 adds a point", "", 0, 1, 0, ""},
      {"1 begins a red road", "", 1, 2, 4, "Red Rd"},
      {"2 begins a grey road", "", 2, 2, 7, "St"},
      {"3 only moves", "", 3, 0, 0, ""},
      {"F1 makes the next 0 only move", "<F1>", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    rig.showMap();
    Editor& e = *rig.h.editor;
    e.state.devices.digitizerOpen = true;
    e.digitizer.calibration = exampleCalibration();
    const MapDocument before = e.document;
    const int current = e.state.selection.currentPoint;
    rig.openPort("COM1:9600,N,8,1,cs0,ds0,cd0");
    if (!c.keys.empty()) {
      rig.h.keys(c.keys);
      EXPECT_EQ(rig.h.run(mainLoop), 3);
    }
    // The press waits at the port when the loop starts; the second press comes once the editor
    // has taken the first (the page written at the key after it) and the loop still turns.
    rig.deliver(tabletLineBytes(2600, 3400, c.button));
    rig.play("file " + rig.h.path("taken.txt").string() + "\ntablet 2600 3400 3\n");
    rig.h.keys(rig.h.textShot("taken.txt") + "<Wait:1000>");
    EXPECT_EQ(rig.h.run(mainLoop), 3);
    rig.finishPlaying();
    EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
    const MapDocument& after = e.document;
    EXPECT_FLOAT_EQ(e.cursor.cursorLat, 39.2f);
    EXPECT_FLOAT_EQ(e.cursor.cursorLon, 76.7f);
    EXPECT_FALSE(e.state.settings.moveOnlyClick);
    ASSERT_EQ(after.pointCount, before.pointCount + c.slotsAdded);
    if (c.colour != 0) {
      ASSERT_EQ(after.featureNameCount, before.featureNameCount + 1);
      EXPECT_EQ(after.featureNames[before.featureNameCount], c.featureName);
      const int start = before.pointCount;  // the old end marker starts the new Feature
      EXPECT_EQ(after.x[start], 0);
      EXPECT_EQ(after.y[start], c.colour);
      EXPECT_EQ(after.x[start + 1], 270);
      EXPECT_EQ(after.y[start + 1], 270);
    } else if (c.slotsAdded == 1) {
      EXPECT_EQ(after.x[current + 1], 270);
      EXPECT_EQ(after.y[current + 1], 270);
    } else {
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y);
    }
  }
}

// A point from the tablet and a Feature begun by its button are undo steps of their own.
TEST(DigitizerButtons, ATabletPointAndAFeatureItBeganAreUndoneOneByOne) {
  DeviceRig rig;
  rig.showMap();
  rig.openTablet();
  Editor& e = *rig.h.editor;
  const std::string before = encodeMap(e.document, false);
  rig.deliver(tabletLineBytes(2400, 3400, 0));
  rig.h.keys(noKeyPolls(2));
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  // Code 1 begins a red road; its first point is the press after it.
  rig.deliver(tabletLineBytes(2600, 3400, 1));
  rig.play("file " + rig.h.path("taken.txt").string() + "\ntablet 2600 3400 3\n");
  rig.h.keys(rig.h.textShot("taken.txt") + "<Wait:1000><C-Z>" + rig.h.textShot("feature.txt") +
             "<C-Z>" + rig.h.textShot("point.txt"));
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  rig.finishPlaying();
  EXPECT_EQ(rig.h.textShotRows("feature.txt").at(40),
            "Undone: Begin Feature 2.  1 more can be undone.");
  EXPECT_EQ(rig.h.textShotRows("point.txt").at(40), "Undone: Add point 3.  0 more can be undone.");
  EXPECT_EQ(encodeMap(e.document, false), before);
}

TEST(DigitizerWaits, EscCancelsASilentTabletAndNothingIsAdded) {
  for (const char* keys : {"<F4><Esc>", "EB" "NEW\n4\n<Esc>"}) {
    SCOPED_TRACE(keys);
    DeviceRig rig;
    rig.showMap();
    rig.openTablet();
    Editor& e = *rig.h.editor;
    const int points = e.document.pointCount;
    const int names = e.document.featureNameCount;
    rig.h.keys(std::string(keys) + rig.h.textShot("after.txt") + "<PgDn>");
    const float range = e.view.range;
    EXPECT_EQ(rig.h.run(mainLoop), 3);
    EXPECT_EQ(e.document.pointCount, points);
    EXPECT_EQ(e.document.featureNameCount, names);
    EXPECT_EQ(rig.h.textShotRows("after.txt").at(40), "DIGITIZER NOT ANSWERING.  Command cancelled.");
    EXPECT_FLOAT_EQ(e.view.range, range / 2);  // the loop goes on with the keys
  }
}

TEST(DigitizerWaits, ASilenceIsShownOnTheStatusRowAndAClosedWindowDoesNotEndTheWait) {
  {
    SCOPED_TRACE("silence");
    DeviceRig rig;
    rig.showMap();
    rig.openTablet();
    rig.h.keys("<F4><Wait:3000>" + rig.h.textShot("silent.txt") + "<Esc>");
    EXPECT_EQ(rig.h.run(mainLoop), 3);
    EXPECT_EQ(rig.h.textShotRows("silent.txt").at(42),
              "DIGITIZER NOT ANSWERING.  Press a button on it, or Esc to cancel.");
  }
  {
    SCOPED_TRACE("window closed");
    DeviceRig rig;
    rig.showMap();
    rig.openTablet();
    Editor& e = *rig.h.editor;
    const int points = e.document.pointCount;
    rig.h.keys("<F4><Wait:3000>" + rig.h.textShot("closed.txt") + "<Esc>");
    // The window's close as the presenter queues it: no key during the wait, which goes on.
    rig.h.platform->keyboard.queue.emplace_back(WindowCloseMark);
    EXPECT_EQ(rig.h.run(mainLoop), 3);
    EXPECT_EQ(e.document.pointCount, points);
    EXPECT_TRUE(rig.h.platform->keyboard.queue.empty());
    EXPECT_EQ(rig.h.textShotRows("closed.txt").at(42),
              "DIGITIZER NOT ANSWERING.  Press a button on it, or Esc to cancel.");
    EXPECT_EQ(rig.tones(), std::vector<int>{});  // no quit question
  }
}

TEST(DigitizerWaits, HeadlessKeysTypedAheadGiveASilentTabletUpAndThenRun) {
  DeviceRig rig;
  rig.showMap();
  rig.openTablet();
  Editor& e = *rig.h.editor;
  const int points = e.document.pointCount;
  const float range = e.view.range;
  rig.h.keys("<F4><PgDn>");
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  EXPECT_EQ(e.document.pointCount, points);
  EXPECT_FLOAT_EQ(e.view.range, range / 2);
}

TEST(DigitizerWaits, AHalfLineIsDroppedOnEscAndTheScriptsEndEndsAWait) {
  DeviceRig rig;
  rig.showMap();
  rig.openTablet();
  Editor& e = *rig.h.editor;
  const int points = e.document.pointCount;
  rig.deliver("02600,03400");  // more than 9 bytes, no line end
  rig.h.keys("<Esc><Wait:100>");
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
  EXPECT_EQ(e.document.pointCount, points);
  // A silent tablet and no more keys: the program ends instead of waiting for ever.
  rig.h.keys("<F4>");
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  EXPECT_EQ(e.document.pointCount, points);
}

}  // namespace
