#include "editor/devices/serial_mouse.h"

#include <gtest/gtest.h>

#include "editor/commands/start_up.h"
#include "device_rig.h"

namespace {

// The bytes of a device script, as the fake device sends them.
std::string scriptBytes(std::string_view script) {
  std::vector<DeviceStep> steps;
  std::string error;
  EXPECT_TRUE(parseDeviceScript(script, steps, error)) << error;
  std::string bytes;
  for (const DeviceStep& step : steps) bytes += step.bytes;
  return bytes;
}

TEST(SerialMouse, ReportsMoveTheCursorAndTheButtonsGiveKeys) {
  struct Case {
    const char* name;
    const char* script;
    float east, north;   // counts the cursor moved
    int pointsAdded;     // the left button is EDIT-ADD
    bool searched;       // the right button is FIND
  };
  const Case cases[] = {
      {"right and up", "mouse 5 -3", 5, 3, 0, false},
      {"left and down", "mouse -7 7", -7, -7, 0, false},
      {"more than one report holds", "mouse 40 -33", 40, 33, 0, false},
      {"left button adds a point", "mouse 0 0 left", 0, 0, 1, false},
      {"right button searches", "mouse 0 0 right", 0, 0, 0, true},
      {"both buttons are Enter", "mouse 0 0 both", 0, 0, 0, true},
      {"stray bytes are dropped until a report starts", "bytes 4D 20 85\nmouse 4 0", 4, 0, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    rig.showMap();
    Editor& e = *rig.h.editor;
    rig.openPort("com1:1200,n,8,1,CS0,DS0,CD0");
    e.state.devices.mouseOpen = true;
    e.state.devices.mouseLonScale = 0.5f;
    e.state.devices.mouseLatScale = 0.25f;
    const Cursor before = e.cursor;
    const int points = e.document.pointCount;
    rig.deliver(scriptBytes(c.script));
    rig.h.keys(noKeyPolls(8));  // one report or stray byte a turn
    EXPECT_EQ(rig.h.run(mainLoop), 3);
    EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
    // West is positive: east lowers the longitude.
    EXPECT_FLOAT_EQ(e.cursor.cursorLon, before.cursorLon - c.east * 0.5f);
    EXPECT_FLOAT_EQ(e.cursor.cursorLat, before.cursorLat + c.north * 0.25f);
    EXPECT_EQ(e.document.pointCount, points + c.pointsAdded);
    EXPECT_EQ(e.state.selection.searchStartPoint, c.searched ? 1 : 0);
  }
}

TEST(SerialMouseSetUp, OpensThePortAnsweredAndScalesOneCountToAScreenPixel) {
  struct Case {
    const char* answer;
    int port;
    bool opened;
  };
  const Case cases[] = {{"1", 1, true}, {"2", 2, true}, {"NONE", 1, false}, {"", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    DeviceRig rig(c.port);
    rig.showMap();
    Editor& e = *rig.h.editor;
    e.view.range = 250;  // 10000 / 250 = 40 screen pixels a degree
    cursorToCentre(e);
    rig.h.keys(std::string(c.answer) + "\n");
    EXPECT_EQ(rig.h.run(setUpSerialMouse), -1);
    EXPECT_EQ(e.state.devices.mouseOpen, c.opened);
    EXPECT_EQ(serialOpen(*rig.h.platform), c.opened);
    if (c.opened) {
      termios settings{};
      ASSERT_EQ(tcgetattr(rig.device.master, &settings), 0);
      EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B1200));
      EXPECT_FLOAT_EQ(e.state.devices.mouseLonScale, 0.025f);
      EXPECT_FLOAT_EQ(e.state.devices.mouseLatScale, 0.025f);
    }
  }
}

TEST(SerialMouseSetUp, APortAlreadyOpenGivesError55AndKeepsTheDeviceThatHasIt) {
  for (bool digitizerFirst : {false, true}) {
    SCOPED_TRACE(digitizerFirst ? "after a digitizer" : "F9 twice");
    DeviceRig rig;
    rig.showMap();
    Editor& e = *rig.h.editor;
    if (digitizerFirst) {
      rig.openTablet();
      rig.h.keys("1\n");
    } else {
      rig.h.keys("1\n1\n");
      EXPECT_EQ(rig.h.run(setUpSerialMouse), -1);
    }
    const int fd = rig.h.platform->serial.fd;
    e.state.devices.mouseLatScale = 0.5f;
    EXPECT_EQ(rig.h.run(setUpSerialMouse), -1);
    EXPECT_EQ(e.state.turn.lastErrorNumber, FileAlreadyOpen);
    EXPECT_EQ(rig.h.platform->serial.fd, fd);
    EXPECT_EQ(e.state.devices.mouseOpen, !digitizerFirst);
    EXPECT_EQ(e.state.devices.digitizerOpen, digitizerFirst);
    EXPECT_FLOAT_EQ(e.state.devices.mouseLatScale, 0.5f);
    EXPECT_EQ(rig.h.row(41) == " The digitizer already uses the port: no mouse set-up.",
              digitizerFirst);
  }
}

TEST(PointingDeviceSetUp, PChoosesThePoorMansMouseAndAnyOtherAnswerTheDigitizer) {
  struct Case {
    const char* name;
    std::string keys;
    bool mouseOpen;
    int step;
  };
  const Case cases[] = {
      {"lower-case p, mouse on COM1", "p\n1\n", true, 4},
      {"P without a mouse", "P\nNONE\n", false, 4},
      {"D: the digitizer, given up", "D\n\n\n<Esc>", false, 0},
      {"empty answer: the digitizer", "\n\n\n<Esc>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    rig.showMap();
    Editor& e = *rig.h.editor;
    rig.h.keys(c.keys + rig.h.textShot("after.txt"));
    // The page as the next key would find it.
    EXPECT_EQ(rig.h.run([](Editor& editor) {
      setUpPointingDevice(editor);
      waitKey(editor.platform);
    }), 3);
    EXPECT_EQ(e.state.devices.mouseOpen, c.mouseOpen);
    EXPECT_EQ(e.state.devices.mouseCalibrationStep, c.step);
    const std::vector<std::string> rows = rig.h.textShotRows("after.txt");
    EXPECT_EQ(rows.at(5) == "POOR-MANS-MOUSE-MODE  (Digitizer)", c.step == 4);
    if (c.step == 0) {
      EXPECT_EQ(e.state.turn.notice, "DIGITIZER NOT ANSWERING.  Command cancelled.");
      EXPECT_EQ(e.state.screen.screenMode, ScreenMode::map);  // the map came back
    }
  }
  // A second poor-man's set-up asks no port and only starts the countdown again.
  DeviceRig rig;
  rig.showMap();
  Editor& e = *rig.h.editor;
  rig.h.keys("P\n1\nP\n");
  EXPECT_EQ(rig.h.run(setUpPointingDevice), -1);
  e.state.devices.mouseCalibrationStep = 1;
  EXPECT_EQ(rig.h.run(setUpPointingDevice), -1);
  EXPECT_EQ(e.state.devices.mouseCalibrationStep, 4);
  EXPECT_EQ(rig.h.keysLeft(), 0u);
}

// Slid from a low to an upper latitude mark (20 counts up), then from a right to a left
// longitude mark (30 counts left), clicking at each, with 2 and 3 degrees typed: 0.1 degrees a
// count on both axes. The fifth click adds a point.
TEST(PoorMansMouse, FourClicksCalibrateAndTheFifthAddsAPoint) {
  DeviceRig rig;
  rig.showMap();
  Editor& e = *rig.h.editor;
  // FILES OpenPointer, the poor man's mouse on COM1; the loop then runs out of keys.
  rig.h.keys("FOP\n1\n");
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  ASSERT_TRUE(rig.h.editor->state.devices.mouseOpen);
  const int points = e.document.pointCount;
  // All five clicks wait at the port; the loop takes one report a turn, and the answers come at
  // the questions the second and fourth clicks ask, after turns with no key enough for them.
  rig.deliver(scriptBytes("mouse 0 0 left\nmouse 0 -20 left\nmouse 5 3\nmouse 0 0 left\n"
                          "mouse -30 0 left\nmouse 0 0 left\n"));
  rig.h.keys(noKeyPolls(12) + rig.h.textShot("lat.txt") + "2\n" + noKeyPolls(12) +
             rig.h.textShot("lon.txt") + "3\n" + noKeyPolls(12));
  EXPECT_EQ(rig.h.run(mainLoop), 3);
  EXPECT_TRUE(rig.h.platform->serial.buffer.empty());
  EXPECT_EQ(rig.h.textShotRows("lat.txt").at(40), "Enter total LAT moved in Degrees");
  EXPECT_EQ(rig.h.textShotRows("lon.txt").at(40), "Enter total LONG moved in Degrees");
  EXPECT_EQ(e.state.devices.mouseCalibrationStep, 0);
  EXPECT_NEAR(e.state.devices.mouseLatScale, 0.1f, 1e-4);
  EXPECT_NEAR(e.state.devices.mouseLonScale, 0.1f, 1e-4);
  EXPECT_EQ(e.document.pointCount, points + 1);
}

}  // namespace
