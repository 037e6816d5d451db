/*
 * Turns a text script into a list of steps and plays them into the master side of a
 * pseudo-terminal, as a serial device would. Parsing builds the outgoing bytes beforehand, so
 * playing only writes, sleeps or waits. The open descriptor in FakeDevice is the state the device
 * functions share: it must be opened first and closed last, with the waits and the playing
 * between. The waits poll in short sleeps against a steady clock, and a timeout of 0 or less
 * removes their limit.
 */
#include "fake_serial/fake_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr int MaxReportCount = 31;  // the largest movement one report carries
constexpr int TimeSliceMilliseconds = 5;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The whole word must be a decimal number, so "12x" fails at the end check. The bound of a million
// either way keeps the cast to int exact, and value is left alone on failure.
bool readInteger(const std::string& word, int& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long read = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || read < -1000000 || read > 1000000) return false;
  value = static_cast<int>(read);
  return true;
}

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Movement in reports of at most 31 counts on each axis, the buttons in a last report of its own
// followed by their release, as a mouse sends a click.
std::string mouseBytes(int dx, int dy, bool left, bool right) {
  std::string bytes;
  // Each axis is used up on its own: 70 and -10 become the reports (31,-10), (31,0) and (8,0).
  // With no movement and no buttons the result is empty, and playing that step writes nothing.
  while (dx != 0 || dy != 0) {
    const int stepX = sign(dx) * std::min(std::abs(dx), MaxReportCount);
    const int stepY = sign(dy) * std::min(std::abs(dy), MaxReportCount);
    bytes += mouseReportBytes(stepX, stepY, false, false);
    dx -= stepX;
    dy -= stepY;
  }
  if (left || right) {
    bytes += mouseReportBytes(0, 0, left, right);
    bytes += mouseReportBytes(0, 0, false, false);
  }
  return bytes;
}

// What follows the command and one blank.
std::string restOfLine(const std::string& line, const std::string& command) {
  // The command must start at the first character, which parseDeviceScript ensures by cutting
  // leading blanks. Further blanks belong to the text: "line" followed by two blanks and AB gives
  // one blank and AB.
  return line.size() > command.size() + 1 ? line.substr(command.size() + 1) : std::string();
}

// Shows the text on the terminal and waits for Enter there; without a terminal it goes on.
void awaitEnter(const std::string& text) {
  // The terminal is opened by name because standard input may already have been used up as the
  // script.
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) return;
  const std::string shown = text + "  [Enter] ";
  if (write(terminal, shown.data(), shown.size()) < 0) {
    close(terminal);
    return;
  }
  char c = 0;
  // Takes everything typed up to the newline, so none of it is left to answer a later wait. End of
  // input or a read error also ends the wait.
  while (read(terminal, &c, 1) == 1 && c != '\n') {
  }
  close(terminal);
}

bool parseStep(const std::string& line, DeviceStep& step, std::string& why) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) arguments.push_back(word);
  // Converts just the first `least` words; an optional last word is only counted here and is left
  // for the branch to read. On false, values may be short, so callers test the result before they
  // index it.
  const auto integers = [&](std::size_t least, std::size_t most, std::vector<int>& values) {
    if (arguments.size() < least || arguments.size() > most) return false;
    for (std::size_t i = 0; i < least; ++i) {
      int value = 0;
      if (!readInteger(arguments[i], value)) return false;
      values.push_back(value);
    }
    return true;
  };
  std::vector<int> values;
  if (command == "pause") {
    // The comma operator sets the message and then returns false; the same form serves every
    // refusal below.
    if (!integers(1, 1, values) || values[0] < 0) return why = "pause takes milliseconds", false;
    step.kind = DeviceStep::Kind::pause;
    step.milliseconds = values[0];
  } else if (command == "tablet") {
    // The upper limit keeps both coordinates within the five digits of the tablet line.
    if (!integers(2, 3, values) || values[0] < 0 || values[1] < 0 || values[0] > 99999 ||
        values[1] > 99999)
      return why = "tablet takes X and Y from 0 to 99999 and a button digit", false;
    // Stays -1 when no third word is given, which tabletLineBytes takes as no button field.
    int button = -1;
    if (arguments.size() == 3 && (!readInteger(arguments[2], button) || button < 0 || button > 9))
      return why = "tablet takes X and Y from 0 to 99999 and a button digit", false;
    // The kind is not set here or in the other sending branches, because a new step already has
    // the kind bytes.
    step.bytes = tabletLineBytes(values[0], values[1], button);
  } else if (command == "line") {
    step.bytes = restOfLine(line, command) + "\r";
  } else if (command == "mouse") {
    if (!integers(2, 3, values)) return why = "mouse takes DX, DY and left, right or both", false;
    const std::string buttons = arguments.size() == 3 ? arguments[2] : "";
    if (buttons != "" && buttons != "left" && buttons != "right" && buttons != "both")
      return why = "mouse buttons are left, right or both", false;
    step.bytes = mouseBytes(values[0], values[1], buttons == "left" || buttons == "both",
                            buttons == "right" || buttons == "both");
  } else if (command == "bytes") {
    if (arguments.empty()) return why = "bytes takes hexadecimal bytes", false;
    for (const std::string& word : arguments) {
      char* end = nullptr;
      const long value = std::strtol(word.c_str(), &end, 16);
      // The size limit allows one or two digits, so "D" and "0D" both give 13, while "-1" is
      // refused by the range.
      if (word.size() > 2 || *end != '\0' || value < 0 || value > 255)
        return why = "\"" + word + "\" is not a byte in hexadecimal", false;
      step.bytes += static_cast<char>(value);
    }
  } else if (command == "await") {
    step.kind = DeviceStep::Kind::awaitEnter;
    step.bytes = restOfLine(line, command);
  } else if (command == "file") {
    step.kind = DeviceStep::Kind::awaitFile;
    step.bytes = restOfLine(line, command);
    if (step.bytes.empty()) return why = "file takes a path", false;
  } else if (command == "open") {
    if (!arguments.empty()) return why = "open takes nothing", false;
    step.kind = DeviceStep::Kind::awaitOpen;
  } else {
    return why = "unknown command \"" + command + "\"", false;
  }
  return true;
}

}  // namespace

bool parseDeviceScript(std::string_view text, std::vector<DeviceStep>& steps, std::string& error) {
  std::vector<DeviceStep> parsed;
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counts blank and comment lines too, so the number in an error matches the script as an
    // editor shows it.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    DeviceStep step;
    std::string why;
    if (!parseStep(line.substr(first), step, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    parsed.push_back(std::move(step));
  }
  // Reached only when every line has parsed, so a bad script leaves the caller's steps as they
  // were.
  steps = std::move(parsed);
  return true;
}

std::string tabletLineBytes(int x, int y, int button) {
  char line[32];
  if (button < 0) {
    std::snprintf(line, sizeof line, "%05d,%05d\r", x, y);
  } else {
    std::snprintf(line, sizeof line, "%05d,%05d,AP%d\r", x, y, button);
  }
  return line;
}

std::string mouseReportBytes(int dx, int dy, bool left, bool right) {
  // Bits 7 and 6 of each 8-bit movement go into the first byte, bits 5 to 0 into its own byte;
  // bit 6 of the first byte marks the report's start, and the stop bit sets each top bit.
  const unsigned x = static_cast<unsigned>(dx) & 0xFF;
  const unsigned y = static_cast<unsigned>(dy) & 0xFF;
  // For dx -5 and dy 3, x is 0xFB and y is 0x03, so the report is C3 BB 83: the two high bits of x
  // sit in the first byte and its low six in the second.
  const unsigned first = 0x80 | 0x40 | (left ? 0x20 : 0) | (right ? 0x10 : 0) |
                         ((y >> 6) << 2) | (x >> 6);
  std::string report;
  report += static_cast<char>(first);
  report += static_cast<char>(0x80 | (x & 0x3F));
  report += static_cast<char>(0x80 | (y & 0x3F));
  return report;
}

bool openFakeDevice(FakeDevice& device, std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    // The message is built before close, which could change errno.
    error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return false;
  }
  const char* name = ptsname(master);
  if (!name) {
    error = std::string("the pseudo-terminal has no name: ") + std::strerror(errno);
    close(master);
    return false;
  }
  // The device is filled in only on success; from here the caller owns the descriptor and gives it
  // up through closeFakeDevice.
  device.master = master;
  device.slaveName = name;
  return true;
}

void closeFakeDevice(FakeDevice& device) {
  if (device.master >= 0) close(device.master);
  // Marks the device closed, so a second call does nothing and cannot close a descriptor number
  // reused since.
  device.master = -1;
}

namespace {

// The slave is open while the master reports no hang-up.
bool slaveOpen(const FakeDevice& device) {
  // No events are requested because poll reports a hang-up regardless; the zero timeout makes this
  // a look, not a wait.
  pollfd watch{device.master, 0, 0};
  poll(&watch, 1, 0);
  return !(watch.revents & POLLHUP);
}

}  // namespace

bool awaitPortSetUp(const FakeDevice& device, double timeoutSeconds) {
  const double start = secondsNow();
  for (;;) {
    termios line{};
    // The master reports the slave's settings.
    if (slaveOpen(device) && tcgetattr(device.master, &line) == 0 && !(line.c_lflag & ICANON))
      return true;
    if (timeoutSeconds > 0 && secondsNow() - start > timeoutSeconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(TimeSliceMilliseconds));
  }
}

namespace {

std::string secondsText(double seconds) {
  std::ostringstream text;
  text << seconds << " s";
  return text.str();
}

// Waits until `path` exists; false after `timeoutSeconds` (0: wait for ever).
bool awaitFile(const std::string& path, double timeoutSeconds) {
  // Only existence counts, so a path that is already there passes at once.
  const double start = secondsNow();
  while (access(path.c_str(), F_OK) != 0) {
    if (timeoutSeconds > 0 && secondsNow() - start > timeoutSeconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(TimeSliceMilliseconds));
  }
  return true;
}

}  // namespace

bool playDeviceScript(const FakeDevice& device, const std::vector<DeviceStep>& steps,
                      std::string& error, double guardSeconds) {
  // The guard applies to each open or file step afresh, not to the whole script, and does not
  // limit pauses or waits for Enter. A failure stops the playing, but bytes of earlier steps have
  // already gone out.
  for (const DeviceStep& step : steps) {
    switch (step.kind) {
      case DeviceStep::Kind::pause:
        std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
        break;
      case DeviceStep::Kind::awaitOpen:
        if (!awaitPortSetUp(device, guardSeconds)) {
          error = "the port was not opened again within " + secondsText(guardSeconds);
          return false;
        }
        break;
      case DeviceStep::Kind::awaitFile:
        if (!awaitFile(step.bytes, guardSeconds)) {
          error = step.bytes + " did not appear within " + secondsText(guardSeconds);
          return false;
        }
        break;
      case DeviceStep::Kind::awaitEnter:
        awaitEnter(step.bytes);
        break;
      case DeviceStep::Kind::bytes: {
        std::size_t written = 0;
        // One write may take only part of the bytes, so the loop goes on from the count reached.
        // An interrupted write is repeated; other errors end the script.
        while (written < step.bytes.size()) {
          const ssize_t count =
              write(device.master, step.bytes.data() + written, step.bytes.size() - written);
          if (count < 0 && errno == EINTR) continue;
          if (count < 0) {
            error = std::string("cannot write to the device: ") + std::strerror(errno);
            return false;
          }
          written += static_cast<std::size_t>(count);
        }
        break;
      }
    }
  }
  return true;
}

void awaitHangUp(const FakeDevice& device, double timeoutSeconds) {
  const double start = secondsNow();
  while (slaveOpen(device)) {
    // Returns nothing, so a caller cannot tell a timeout from a closed port.
    if (timeoutSeconds > 0 && secondsNow() - start > timeoutSeconds) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(TimeSliceMilliseconds * 4));
  }
}
