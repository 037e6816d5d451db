#pragma once
// A tablet or a mouse on a pseudo-terminal for the editor under test. The harness's COM port is
// the slave side; the test speaks into the master side, either at once (after opening the port
// itself) or from a device script that a player thread starts once the editor has opened it.
// The device never keeps time of its own: it goes on at a sign from the editor (the port set up,
// a <Text:...> file the key script has the editor write), and its waits only guard against a
// hang, failing the test when they run out.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editor/core/map_drawing.h"
#include "fake_serial/fake_device.h"
#include "support/editor_harness.h"

// The calibration of the reference points (39.5 N, 77 W) at raw (3000, 4000) and (39 N, 76.5 W)
// at raw (2000, 3000): 0.0005 degrees a count on both axes.
// How long the device side waits for a sign from the editor before it fails the test.
constexpr double DeviceGuardSeconds = 30;

inline DigitizerCalibration exampleCalibration() {
  DigitizerCalibration c;
  c.upperLat = 39.5f;
  c.upperLon = 77.0f;
  c.upperRawX = 3000;
  c.upperRawY = 4000;
  c.lowerLat = 39.0f;
  c.lowerLon = 76.5f;
  c.lowerRawX = 2000;
  c.lowerRawY = 3000;
  c.lonPerCount = 0.0005;
  c.latPerCount = 0.0005;
  return c;
}

struct DeviceRig {
  EditorHarness h;
  FakeDevice device;
  std::thread player;
  termios settingsSeen{};      // the line settings the editor had set when the player started
  bool playerSawOpen = false;
  std::string playerError;     // why the player stopped early

  // The device is behind COM `port`; the other port names a device that does not exist.
  explicit DeviceRig(int port = 1) {
    std::string error;
    EXPECT_TRUE(openFakeDevice(device, error)) << error;
    const std::string missing = (h.directory / "no-such-device").string();
    h.platform->options.com1 = port == 1 ? device.slaveName : missing;
    h.platform->options.com2 = port == 2 ? device.slaveName : missing;
  }

  ~DeviceRig() {
    if (player.joinable()) player.join();
    if (h.platform->serial.fd >= 0) closeSerial(*h.platform);
    closeFakeDevice(device);
  }

  // The map drawn, as the loop finds it after a load.
  void showMap(std::string_view bytes = SmallMap) {
    h.useMap(bytes);
    cursorToCentre(*h.editor);
    h.editor->state.screen.screenMode = ScreenMode::map;
  }

  // The port opened by the test, as a set-up would have opened it.
  void openPort(std::string_view settings) { ASSERT_TRUE(openSerial(*h.platform, settings)); }

  // A tablet already set up with the example calibration.
  void openTablet() {
    openPort("COM1:9600,N,8,1,cs0,ds0,cd0");
    h.editor->state.devices.digitizerOpen = true;
    h.editor->digitizer.calibration = exampleCalibration();
  }

  // Writes the bytes and waits until they are in the editor's receive buffer, so the next step
  // finds them as a device's bytes that have arrived.
  void deliver(std::string_view bytes) {
    ASSERT_EQ(write(device.master, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    const std::size_t wanted = h.platform->serial.buffer.size() + bytes.size();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(DeviceGuardSeconds);
    while (h.platform->serial.buffer.size() < wanted &&
           std::chrono::steady_clock::now() < deadline) {
      pendingBytes(*h.platform);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(h.platform->serial.buffer.size(), wanted)
        << "the device's bytes did not reach the port within " << DeviceGuardSeconds << " s";
  }

  // Keys typed ahead of a press the device sends: headless the editor gives a silent tablet up
  // after the port's silence limit, which these tests do not check; it only guards a hang here.
  void awaitPressesWithoutGivingUp() { h.platform->serial.waitLimitSeconds = DeviceGuardSeconds; }

  // Plays a device script from a thread once the editor has opened and set the port.
  void play(std::string_view script) {
    std::vector<DeviceStep> steps;
    std::string error;
    ASSERT_TRUE(parseDeviceScript(script, steps, error)) << error;
    player = std::thread([this, steps] {
      playerSawOpen = awaitPortSetUp(device, DeviceGuardSeconds);
      if (!playerSawOpen) {
        playerError = "the editor did not set the port up";
        return;
      }
      tcgetattr(device.master, &settingsSeen);
      playDeviceScript(device, steps, playerError, DeviceGuardSeconds);
    });
  }

  // Waits for the player to finish its script, which it must have played to its end.
  void finishPlaying() {
    if (player.joinable()) player.join();
    EXPECT_EQ(playerError, "") << "the device script stopped early";
  }

  // The frequencies of the tones played so far.
  std::vector<int> tones() const {
    std::vector<int> frequencies;
    for (const ToneRecord& tone : h.platform->tone.played) frequencies.push_back(tone.frequency);
    return frequencies;
  }
};
