// Polling and waiting, fed through the key queue and key scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "keyless_window.h"
#include "platform/platform.h"
#include "serial_wait_check.h"
#include "support/file_bytes.h"

namespace {

// Headless, with the steady clock held still: the tests move it themselves.
std::unique_ptr<Platform> headlessPlatform() {
  auto platform = std::make_unique<Platform>();
  resetDisplay(platform->display);
  platform->presenter.backend = &HeadlessPresenter;
  platform->clock.steadyFixed = true;
  platform->clock.steadyFixedSeconds = 1000;
  return platform;
}

void useScript(Platform& platform, const char* text) {
  std::string error;
  ASSERT_TRUE(parseKeyScript(text, platform.keyboard.script, error)) << error;
}

int exitStatusOfPoll(Platform& platform) {
  try {
    pollKey(platform);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

TEST(PollKey, ScriptKeysThenQueuedKeysThenHeadlessEnd) {
  auto platform = headlessPlatform();
  useScript(*platform, "a<F1>");
  platform->keyboard.queue.push_back("q");
  EXPECT_EQ(pollKey(*platform), "a");
  EXPECT_EQ(pollKey(*platform), extendedKey(KeyCode::F1));  // both characters in one poll
  EXPECT_EQ(pollKey(*platform), "q");
  EXPECT_EQ(exitStatusOfPoll(*platform), 3);
}

TEST(PollKey, HeadlessWithoutScriptEndsWhenNothingIsQueued) {
  auto platform = headlessPlatform();
  platform->keyboard.queue.push_back(extendedKey(KeyCode::Up));
  EXPECT_EQ(pollKey(*platform), extendedKey(KeyCode::Up));
  EXPECT_EQ(exitStatusOfPoll(*platform), 3);
}

// Headless after the script, a program that polls the serial port as well goes on while the
// device's bytes are still arriving or being taken; a prompt waiting for a key ends at once.
TEST(PollKey, SerialInputKeepsAPollingRunGoingAfterTheScript) {
  auto platform = headlessPlatform();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  platform->serial.fd = ends[0];
  useScript(*platform, "a");
  EXPECT_EQ(pollKey(*platform), "a");
  ASSERT_EQ(write(ends[1], "xyz", 3), 3);
  EXPECT_EQ(pollKey(*platform), "") << "bytes wait at the device";
  EXPECT_EQ(pendingBytes(*platform), 3);
  EXPECT_EQ(pollKey(*platform), "") << "the buffer took them";
  EXPECT_EQ(readBytes(*platform, 2), "xy");
  EXPECT_EQ(pollKey(*platform), "") << "the program took some";
  EXPECT_EQ(exitStatusOfPoll(*platform), 3) << "nothing moved since the last poll";

  // Bytes nobody takes keep it going only for the grace time.
  platform->keyboard.scriptEndSeconds = 0;
  platform->keyboard.serialGraceSeconds = 0.0625;
  ASSERT_EQ(write(ends[1], "more", 4), 4);
  EXPECT_EQ(pollKey(*platform), "");
  platform->clock.steadyFixedSeconds += 0.0625;
  EXPECT_EQ(pollKey(*platform), "") << "within the grace time";
  platform->clock.steadyFixedSeconds += 0.001;
  EXPECT_EQ(exitStatusOfPoll(*platform), 3) << "the grace time is over";

  platform->keyboard.scriptEndSeconds = 0;
  int waitStatus = -1;
  try {
    waitKey(*platform);
  } catch (const ProgramExit& exit) {
    waitStatus = exit.status;
  }
  EXPECT_EQ(waitStatus, 3) << "waiting for a key ends although bytes wait";
  close(ends[1]);
  closeSerial(*platform);
}

// Headless, a script's wait with a serial device open sleeps until the device sends.
TEST(WaitForInput, HeadlessOnlyNewSerialBytesEndAScriptsWait) {
  auto platform = headlessPlatform();
  useScript(*platform, "<Wait:600000>x");
  EXPECT_EQ(pollKey(*platform), "");
  expectOnlyNewSerialBytesEndTheWait(*platform);
}

TEST(PollKey, WindowWithoutKeysReturnsNothingAtOnce) {
  auto platform = headlessPlatform();
  platform->presenter.backend = &KeylessWindow;  // a window that has no keys for us
  EXPECT_EQ(pollKey(*platform), "");
  platform->keyboard.queue.push_back("x");
  EXPECT_EQ(pollKey(*platform), "x");
}

// A page that must be read (a failure report). In a window the keys typed before it and the rest
// of that burst of typing are dropped, and so are the script's keys before its next <Wait:MS>; a
// key after a pause ends it. Headless the script goes on in its own order.
TEST(TypeAhead, InAWindowKeysTypedBeforeAPageAndInTheSameBurstAreDropped) {
  {
    SCOPED_TRACE("typed into the window");
    auto platform = headlessPlatform();
    platform->presenter.backend = &KeylessWindow;  // a window that has no keys for us
    Keyboard& keyboard = platform->keyboard;
    keyboard.queue = {"1", "\r"};
    dropTypeAhead(*platform);
    keyboard.queue.push_back("a");
    EXPECT_EQ(pollKey(*platform), "");
    platform->clock.steadyFixedSeconds += TypeAheadSeconds / 2;
    keyboard.queue.push_back("b");  // still typing
    EXPECT_EQ(pollKey(*platform), "");
    platform->clock.steadyFixedSeconds += TypeAheadSeconds;
    keyboard.queue.push_back("c");
    EXPECT_EQ(pollKey(*platform), "c");
  }
  {
    SCOPED_TRACE("left in a window's script");
    auto platform = headlessPlatform();
    platform->presenter.backend = &KeylessWindow;
    useScript(*platform, "1\r<Wait:1000>x");
    EXPECT_EQ(pollKey(*platform), "1");
    dropTypeAhead(*platform);
    EXPECT_EQ(pollKey(*platform), "");  // the wait began
    platform->clock.steadyFixedSeconds += 1;
    EXPECT_EQ(pollKey(*platform), "x");
  }
  {
    SCOPED_TRACE("headless");
    auto platform = headlessPlatform();
    useScript(*platform, "1\r");
    EXPECT_EQ(waitKeyAfterTypeAhead(*platform), "1");
  }
}

TEST(PollKey, WaitDeliversNothingUntilItHasPassed) {
  auto platform = headlessPlatform();
  // Times in binary fractions of a second, so that the clock's sums are exact.
  useScript(*platform, "<Wait:250>x");
  EXPECT_EQ(pollKey(*platform), "");
  platform->clock.steadyFixedSeconds += 0.125;
  EXPECT_EQ(pollKey(*platform), "");
  platform->clock.steadyFixedSeconds += 0.125;
  EXPECT_EQ(waitKey(*platform), "x");
}

TEST(PollKey, TextAndShotDirectivesWriteWhenTheNextKeyIsAsked) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("key_directives_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string textPath = (directory / "screen.txt").string();
  const std::string shotPath = (directory / "page.png").string();
  auto platform = headlessPlatform();
  const std::string script = "<Text:" + textPath + "><Shot:" + shotPath + ">k";
  useScript(*platform, script.c_str());
  printText(platform->display, "HELLO", true);
  EXPECT_EQ(pollKey(*platform), "k");
  EXPECT_EQ(readFileBytes(textPath).substr(0, 6), "HELLO\n");
  std::ifstream png(shotPath, std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
  std::filesystem::remove_all(directory);
}

// A script that asks for pictures after its last key gets them when the program ends without
// asking again; directives behind a key the program never took are not acted on.
TEST(FinishKeyScript, DirectivesAfterTheLastKeyActWhenTheProgramEnds) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("key_finish_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string done = (directory / "done.txt").string();
  const std::string never = (directory / "never.txt").string();
  auto platform = headlessPlatform();
  const std::string script = "q<Wait:5000><Text:" + done + ">x<Text:" + never + ">";
  useScript(*platform, script.c_str());
  // The steady clock stands still: a wait acted on would never end.
  const int status = runProgram(*platform, [](Platform& p) {
    printText(p.display, "BYE", true);
    if (waitKey(p) == "q") throw ProgramExit{0};
  });
  EXPECT_EQ(status, 0);
  std::ifstream text(done, std::ios::binary);
  std::string first;
  std::getline(text, first);
  EXPECT_EQ(first, "BYE");
  EXPECT_FALSE(std::filesystem::exists(never));
  std::filesystem::remove_all(directory);
}

}  // namespace
