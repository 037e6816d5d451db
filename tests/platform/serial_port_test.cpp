// The serial port over a pseudo-terminal pair: the program opens the slave as its COM port and
// the test plays the device on the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "keyless_window.h"
#include "platform/platform.h"

namespace {

// The device's silence after which a read gives up, where a test checks the giving up; where the
// bytes do come, the limit only guards against a hang.
constexpr double SilenceSeconds = 0.2;
constexpr double GuardSeconds = 30;

// Repeats `step` until `done` or the guard time has passed.
template <typename Done, typename Step>
void pollUntil(Done done, Step step) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(GuardSeconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct SerialPair : testing::Test {
  int master = -1;
  std::unique_ptr<Platform> platform = std::make_unique<Platform>();
  std::vector<int> errors;

  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    platform->options.com1 = ptsname(master);
    platform->options.com2 = "/nonexistent/ttyS1";
    platform->serial.waitLimitSeconds = SilenceSeconds;
    platform->errors.handler = [this](int number) { errors.push_back(number); };
  }
  void TearDown() override {
    closeSerial(*platform);
    if (master >= 0) close(master);
  }
  void device(std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls until `count` bytes wait (the pty hands them over asynchronously).
  int pendingAtLeast(int count) {
    pollUntil([&] { return pendingBytes(*platform) >= count; }, [] {});
    return pendingBytes(*platform);
  }
};

TEST(SerialSettings, Parsing) {
  struct Row {
    const char* text;
    bool accepted;
    SerialSettings expected;
  };
  const Row rows[] = {
      {"COM1:9600,N,8,1,CS0,DS0,CD0", true, {1, 9600, 'N', 8, 1}},
      {"com2:1200,n,7,1,cs0,ds0,cd0", true, {2, 1200, 'N', 7, 1}},
      {"COM1:9600,E,7,2", true, {1, 9600, 'E', 7, 2}},
      {"COM1:300,O,8,1,RS,CS500", true, {1, 300, 'O', 8, 1}},
      {"COM3:9600,N,8,1", false, {}},
      {"COM1 9600,N,8,1", false, {}},
      {"COM1:9601,N,8,1", false, {}},
      {"COM1:9600,X,8,1", false, {}},
      {"COM1:9600,N,9,1", false, {}},
      {"COM1:9600,N,8,3", false, {}},
      {"COM1:9600,N,8", false, {}},
      {"COM1:9600,N,8,1,XX0", false, {}},
      {"", false, {}},
  };
  for (const Row& row : rows) {
    SerialSettings settings;
    ASSERT_EQ(parseSerialSettings(row.text, settings), row.accepted) << row.text;
    if (!row.accepted) continue;
    EXPECT_EQ(settings.port, row.expected.port) << row.text;
    EXPECT_EQ(settings.baud, row.expected.baud) << row.text;
    EXPECT_EQ(settings.parity, row.expected.parity) << row.text;
    EXPECT_EQ(settings.dataBits, row.expected.dataBits) << row.text;
    EXPECT_EQ(settings.stopBits, row.expected.stopBits) << row.text;
  }
}

TEST(SerialSettings, LineSettings) {
  struct Row {
    SerialSettings settings;
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;  // PARENB | PARODD | CMSPAR bits expected
    bool twoStopBits;
  };
  const Row rows[] = {
      {{1, 9600, 'N', 8, 1}, B9600, CS8, 0, false},
      {{1, 1200, 'E', 7, 2}, B1200, CS7, PARENB, true},
      {{2, 2400, 'O', 8, 1}, B2400, CS8, PARENB | PARODD, false},
      {{1, 300, 'M', 7, 1}, B300, CS7, PARENB | PARODD | CMSPAR, false},
      {{1, 19200, 'S', 5, 1}, B19200, CS5, PARENB | CMSPAR, false},
  };
  for (const Row& row : rows) {
    termios line{};
    line.c_cflag = CRTSCTS | PARENB | CSTOPB;  // left-overs a device may have
    line.c_iflag = IXON | IXOFF | ICRNL;
    line.c_lflag = ICANON | ECHO;
    applySerialSettings(line, row.settings);
    const std::string name = std::to_string(row.settings.baud) + row.settings.parity;
    EXPECT_EQ(cfgetispeed(&line), row.speed) << name;
    EXPECT_EQ(cfgetospeed(&line), row.speed) << name;
    EXPECT_EQ(line.c_cflag & CSIZE, row.size) << name;
    EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), row.parity) << name;
    EXPECT_EQ((line.c_cflag & CSTOPB) != 0, row.twoStopBits) << name;
    EXPECT_NE(line.c_cflag & CLOCAL, 0u) << name;
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u) << name;
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u) << name;
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u) << name;
  }
}

// A pseudo-terminal always carries 8 bits without parity, so the device shows the baud rate,
// stop bits and raw mode.
TEST_F(SerialPair, SettingsReachTheDevice) {
  struct Row {
    const char* text;
    speed_t speed;
    bool twoStopBits;
  };
  const Row rows[] = {
      {"COM1:9600,N,8,1,CS0,DS0,CD0", B9600, false},
      {"com1:1200,e,7,2", B1200, true},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(openSerial(*platform, row.text)) << row.text;
    termios line{};
    const int slave = open(platform->options.com1.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(tcgetattr(slave, &line), 0);
    close(slave);
    EXPECT_EQ(cfgetispeed(&line), row.speed) << row.text;
    EXPECT_EQ((line.c_cflag & CSTOPB) != 0, row.twoStopBits) << row.text;
    EXPECT_NE(line.c_cflag & CLOCAL, 0u) << row.text;
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u) << row.text;
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u) << row.text;
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u) << row.text;
    closeSerial(*platform);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SerialPair, OpenFailures) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  EXPECT_TRUE(serialOpen(*platform));
  EXPECT_FALSE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));  // already open
  closeSerial(*platform);
  EXPECT_FALSE(serialOpen(*platform));
  EXPECT_FALSE(openSerial(*platform, "COM2:9600,N,8,1,CS0,DS0,CD0"));  // no such device
  platform->options.com2 = "/dev/null";
  EXPECT_FALSE(openSerial(*platform, "COM2:9600,N,8,1,CS0,DS0,CD0"));  // not a serial line
  EXPECT_FALSE(openSerial(*platform, "COM1:9600,Q,8,1"));              // bad settings text
  EXPECT_EQ(pendingBytes(*platform), 0);                               // nothing open
  EXPECT_EQ(errors, (std::vector<int>{FileAlreadyOpen, SerialDeviceUnavailable,
                                      SerialDeviceUnavailable, BadFileName, BadFileNameOrNumber}));
}

TEST_F(SerialPair, PendingAndReadBytes) {
  ASSERT_TRUE(openSerial(*platform, "COM1:1200,N,7,1,CS0,DS0,CD0"));
  EXPECT_EQ(pendingBytes(*platform), 0);
  device(std::string("M@\x00\x01", 4));
  EXPECT_EQ(pendingAtLeast(4), 4);
  EXPECT_EQ(readBytes(*platform, 3), std::string("M@\x00", 3));
  EXPECT_EQ(pendingBytes(*platform), 1);
  // A read of more than has come waits for the rest.
  platform->serial.waitLimitSeconds = GuardSeconds;
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device("AB");
  });
  EXPECT_EQ(readBytes(*platform, 3), "\x01"
                                     "AB");
  later.join();
  EXPECT_TRUE(errors.empty());
  // A device that stays silent: the wait is bounded, error 57, and what came stays for a retry.
  platform->serial.waitLimitSeconds = SilenceSeconds;
  device("Z");
  ASSERT_EQ(pendingAtLeast(1), 1);
  EXPECT_EQ(readBytes(*platform, 2), "");
  EXPECT_EQ(errors, std::vector<int>{DeviceIoError});
  device("Y");
  ASSERT_EQ(pendingAtLeast(2), 2);
  EXPECT_EQ(readBytes(*platform, 2), "ZY");
}

TEST_F(SerialPair, ReadLineTakesUpToTheCarriageReturn) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  const std::string lines = "12345,06789,AP0\r\n00012,00034,AP3\r\n\r\nA\nB\rtail";
  device(lines);
  ASSERT_EQ(pendingAtLeast(static_cast<int>(lines.size())), static_cast<int>(lines.size()));
  EXPECT_EQ(readLine(*platform), "12345,06789,AP0");
  EXPECT_EQ(readLine(*platform), "00012,00034,AP3");  // the LF before the text skipped
  EXPECT_EQ(readLine(*platform), "");                 // an empty line
  EXPECT_EQ(readLine(*platform), "A\nB");             // only a LF before the text goes
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(readLine(*platform), "");  // no CR within the wait limit: the bytes stay
  EXPECT_EQ(errors, std::vector<int>{DeviceIoError});
  device("end\r");
  ASSERT_EQ(pendingAtLeast(8), 8);
  EXPECT_EQ(readLine(*platform), "tailend");
}

TEST_F(SerialPair, ALineThatFillsTheBufferIsTakenAsAnOverflow) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  const std::string noEnd(SerialBufferLimit, 'x');
  std::thread writer([&] { device(noEnd); });
  ASSERT_EQ(pendingAtLeast(static_cast<int>(SerialBufferLimit)), static_cast<int>(SerialBufferLimit));
  writer.join();
  EXPECT_EQ(readLine(*platform), noEnd);
  EXPECT_EQ(errors, std::vector<int>{CommBufferOverflow});
  device("ok\r");
  ASSERT_EQ(pendingAtLeast(3), 3);
  EXPECT_EQ(readLine(*platform), "ok");
  EXPECT_EQ(errors.size(), 1u);
}

// With a window a person moves the tablet's pen before pressing: silence longer than the
// headless limit is waited through.
TEST_F(SerialPair, WithAWindowTheReadWaitsForThePerson) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  platform->presenter.backend = &KeylessWindow;
  platform->serial.waitLimitSeconds = 0.05;
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    device("1234,5678,AP0\r");
  });
  EXPECT_EQ(readLine(*platform), "1234,5678,AP0");
  later.join();
  EXPECT_TRUE(errors.empty());
}

TEST_F(SerialPair, OverflowKeepsWhatFits) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  const std::string flood(SerialBufferLimit + 500, 'x');
  std::thread writer([&] { device(flood); });
  pollUntil([&] { return !errors.empty(); }, [&] { pendingBytes(*platform); });
  writer.join();
  EXPECT_EQ(errors, std::vector<int>{CommBufferOverflow});
  EXPECT_EQ(pendingBytes(*platform), static_cast<int>(SerialBufferLimit));
}

TEST_F(SerialPair, ADeviceThatDisappears) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  device("last\r");
  ASSERT_EQ(pendingAtLeast(5), 5);
  close(master);
  master = -1;
  EXPECT_EQ(readLine(*platform), "last");  // what came before stays readable
  // The hang-up reaches the slave side shortly after the close.
  pollUntil([&] { return !errors.empty(); }, [&] { pendingBytes(*platform); });
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), DeviceIoError);
  errors.clear();
  // The read fails at once instead of waiting out the silence limit.
  platform->serial.waitLimitSeconds = GuardSeconds;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readLine(*platform), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::duration<double>(GuardSeconds / 3));
  EXPECT_EQ(errors, std::vector<int>{DeviceIoError});
}

// Before a wait the port takes what has come, so that only new bytes end the wait; a descriptor
// that stays readable (the buffer full, the device gone) is left for the next poll to report.
TEST_F(SerialPair, ADrainBeforeAWaitTakesWhatCameAndReportsNothing) {
  ASSERT_TRUE(openSerial(*platform, "COM1:9600,N,8,1,CS0,DS0,CD0"));
  const auto readable = [this] {
    pollfd watch{platform->serial.fd, POLLIN, 0};
    return poll(&watch, 1, 2000) > 0;
  };
  EXPECT_TRUE(drainSerialForWait(*platform)) << "nothing came";
  device("abc");
  ASSERT_TRUE(readable());
  EXPECT_TRUE(drainSerialForWait(*platform));
  EXPECT_EQ(std::string(platform->serial.buffer.begin(), platform->serial.buffer.end()), "abc");

  const std::string flood(SerialBufferLimit, 'x');
  std::thread writer([&] { device(flood); });
  for (int tries = 0; tries < 400 && platform->serial.buffer.size() < SerialBufferLimit; ++tries) {
    drainSerialForWait(*platform);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  writer.join();
  ASSERT_EQ(platform->serial.buffer.size(), SerialBufferLimit);
  ASSERT_TRUE(readable());
  EXPECT_FALSE(drainSerialForWait(*platform)) << "the buffer is full";
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(pendingBytes(*platform), static_cast<int>(SerialBufferLimit));
  EXPECT_EQ(errors, std::vector<int>{CommBufferOverflow}) << "the poll reports the overflow";

  errors.clear();
  platform->serial.buffer.clear();
  close(master);
  master = -1;
  ASSERT_TRUE(readable());
  EXPECT_FALSE(drainSerialForWait(*platform)) << "the device hung up";
  EXPECT_TRUE(errors.empty());
  pendingBytes(*platform);
  EXPECT_EQ(errors, std::vector<int>{DeviceIoError});
}

}  // namespace
