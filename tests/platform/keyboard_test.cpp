// Polling, waiting, line entry and value entry, fed through the key queue and key scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/platform.h"
#include "support/file_bytes.h"

namespace {

std::unique_ptr<Platform> headlessPlatform() {
  auto platform = std::make_unique<Platform>();
  resetDisplay(platform->display);
  platform->presenter.headless = true;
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
  platform->keyboard.serialGraceSeconds = 0.05;
  ASSERT_EQ(write(ends[1], "more", 4), 4);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pollKey(*platform), "");
  int status = -1;
  for (int polls = 0; polls < 1000 && status < 0; ++polls) {
    status = exitStatusOfPoll(*platform);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(status, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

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

TEST(PollKey, WindowWithoutKeysReturnsNothingAtOnce) {
  auto platform = headlessPlatform();
  platform->presenter.headless = false;  // a window that has no keys for us
  EXPECT_EQ(pollKey(*platform), "");
  platform->keyboard.queue.push_back("x");
  EXPECT_EQ(pollKey(*platform), "x");
}

TEST(PollKey, WaitDeliversNothingUntilItHasPassed) {
  auto platform = headlessPlatform();
  useScript(*platform, "<Wait:80>x");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pollKey(*platform), "");
  EXPECT_EQ(pollKey(*platform), "");
  EXPECT_EQ(waitKey(*platform), "x");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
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
  const auto start = std::chrono::steady_clock::now();
  const int status = runProgram(*platform, [](Platform& p) {
    printText(p.display, "BYE", true);
    if (waitKey(p) == "q") throw ProgramExit{0};
  });
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "no waiting";
  std::ifstream text(done, std::ios::binary);
  std::string first;
  std::getline(text, first);
  EXPECT_EQ(first, "BYE");
  EXPECT_FALSE(std::filesystem::exists(never));
  std::filesystem::remove_all(directory);
}

TEST(EnterLine, EchoesEditsAndIgnoresExtendedKeys) {
  auto platform = headlessPlatform();
  moveTextCursor(platform->display, 5, 10);
  platform->keyboard.queue = {"\b", "A", "B", "\b", "C", extendedKey(KeyCode::Left),
                              "\x1b", "D", "\r", "Z"};
  EXPECT_EQ(enterLine(*platform), "ACD");
  EXPECT_EQ(visibleTextRow(platform->display, 5), std::string(9, ' ') + "ACD");
  EXPECT_EQ(platform->display.cursorColumn, 13);
  EXPECT_EQ(platform->keyboard.queue.front(), "Z");  // the key after Enter is left waiting
}

TEST(EnterLine, BackspaceWipesTheEchoAcrossARowEnd) {
  auto platform = headlessPlatform();
  moveTextCursor(platform->display, 3, 80);
  platform->keyboard.queue = {"X", "Y", "\b", "\b", "W", "\r"};
  EXPECT_EQ(enterLine(*platform), "W");
  EXPECT_EQ(visibleTextRow(platform->display, 3), std::string(79, ' ') + "W");
  EXPECT_EQ(visibleTextRow(platform->display, 4), "");
}

void typeLine(Platform& platform, const std::string& line) {
  for (char c : line) platform.keyboard.queue.push_back(std::string(1, c));
  platform.keyboard.queue.push_back("\r");
}

TEST(EnterValues, RedoFromStartUntilTheFieldsFit) {
  auto platform = headlessPlatform();
  typeLine(*platform, "12,x");   // not a number
  typeLine(*platform, "1,2,3");  // too many fields
  typeLine(*platform, " 3 , -4.5E1");
  const auto values =
      enterValues(*platform, "Centre", {ValueKind::number, ValueKind::number});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].number, 3);
  EXPECT_EQ(values[1].number, -45);
  const Display& display = platform->display;
  EXPECT_EQ(visibleTextRow(display, 1), "Centre? 12,x");
  EXPECT_EQ(visibleTextRow(display, 2), "Redo from start");
  EXPECT_EQ(visibleTextRow(display, 3), "Centre? 1,2,3");
  EXPECT_EQ(visibleTextRow(display, 4), "Redo from start");
  EXPECT_EQ(visibleTextRow(display, 5), "Centre?  3 , -4.5E1");
  EXPECT_EQ(display.cursorRow, 6);
  EXPECT_EQ(display.cursorColumn, 1);
}

TEST(EnterValues, TextFieldsAsTypedAndEmptyNumbersZero) {
  auto platform = headlessPlatform();
  typeLine(*platform, " c:\\dlg ,");
  const auto values = enterValues(*platform, "Path", {ValueKind::text, ValueKind::number});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].text, " c:\\dlg ");
  EXPECT_EQ(values[1].number, 0);
}

TEST(EnterValues, NumberForms) {
  struct NumberCase {
    const char* typed;
    bool accepted;
    double value;
  };
  const NumberCase cases[] = {
      {"12", true, 12},      {"-3.5", true, -3.5},   {"+.5", true, 0.5},   {"7.", true, 7},
      {"1E3", true, 1000},   {"2.5d-1", true, 0.25}, {"  8  ", true, 8},   {"", true, 0},
      {"1e", false, 0},      {".", false, 0},        {"1.2.3", false, 0},  {"12a", false, 0},
      {"--1", false, 0},     {"1 2", false, 0},      {"e5", false, 0},     {"-", false, 0},
      {"1E39", false, 0},    {"-1E999", false, 0},   {"3E38", true, 3e38},
  };
  for (const NumberCase& row : cases) {
    auto platform = headlessPlatform();
    typeLine(*platform, row.typed);
    typeLine(*platform, "99");  // taken only after "Redo from start"
    const auto values = enterValues(*platform, "N", {ValueKind::number});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].number, row.accepted ? row.value : 99) << '"' << row.typed << '"';
    EXPECT_EQ(visibleTextRow(platform->display, 2) == "Redo from start", !row.accepted)
        << '"' << row.typed << '"';
  }
}

}  // namespace
