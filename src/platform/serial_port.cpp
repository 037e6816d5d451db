// COM1/COM2 over termios: raw bytes, no flow control, no waiting for modem lines.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace {

// While a read waits for the device it wakes this often to keep the window live.
constexpr int WaitSliceMilliseconds = 20;
// At most this many bytes are taken from the device per call, so a flooding device cannot
// keep the program in one read loop.
constexpr std::size_t ReceiveLimitPerCall = 4 * SerialBufferLimit;

struct BaudRate {
  int baud;
  speed_t speed;
};
constexpr std::array<BaudRate, 14> BaudRates{{{75, B75},       {110, B110},     {150, B150},
                                             {300, B300},     {600, B600},     {1200, B1200},
                                             {1800, B1800},   {2400, B2400},   {4800, B4800},
                                             {9600, B9600},   {19200, B19200}, {38400, B38400},
                                             {57600, B57600}, {115200, B115200}}};

bool speedForBaud(int baud, speed_t& speed) {
  for (const BaudRate& rate : BaudRates) {
    if (rate.baud == baud) {
      speed = rate.speed;
      return true;
    }
  }
  return false;
}

bool readWholeNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 7) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The options after the stop bits: modem-line timeouts and the like. They are accepted and
// need nothing: the port never waits for a modem line.
bool acceptableOption(std::string_view option) {
  constexpr std::array<std::string_view, 6> numbered{"CS", "DS", "CD", "OP", "RB", "TB"};
  for (std::string_view prefix : numbered) {
    int ignored = 0;
    if (option.starts_with(prefix) &&
        (option.size() == prefix.size() || readWholeNumber(option.substr(2), ignored)))
      return true;
  }
  return option == "RS" || option == "BIN" || option == "ASC" || option == "LF";
}

bool portReady(Platform& platform) {
  if (platform.serial.fd >= 0) return true;
  reportError(platform.errors, BadFileNameOrNumber);  // reading a channel that is not open
  return false;
}

// What poll says of the descriptor now: its returned events, or -1 when poll itself fails.
int readinessNow(int fd) {
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = poll(&watch, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    return ready < 0 ? -1 : watch.revents;
  }
}

// Moves what the device has delivered into the buffer. False when an error was reported:
// the device failed or hung up (57), or the buffer overflowed (69; the bytes that fit are kept).
bool receive(Platform& platform) {
  SerialPort& port = platform.serial;
  bool overflow = false;
  std::size_t taken = 0;
  std::array<char, 512> chunk{};
  // Each read follows a poll that says bytes are there, so a descriptor without O_NONBLOCK
  // never blocks here either.
  while (taken < ReceiveLimitPerCall) {
    const int events = readinessNow(port.fd);
    if (events < 0 || (events & POLLNVAL)) {
      reportError(platform.errors, DeviceIoError);
      return false;
    }
    if (!(events & POLLIN)) {
      if (taken == 0 && (events & (POLLHUP | POLLERR))) {
        reportError(platform.errors, DeviceIoError);  // the device went away
        return false;
      }
      break;
    }
    const ssize_t count = read(port.fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (count < 0) {
      reportError(platform.errors, DeviceIoError);
      return false;
    }
    if (count == 0) {
      // Readable yet nothing to read: the other end has gone (a pty or pipe after hang-up).
      if (taken > 0) break;  // hand over what came first; the next call reports it
      reportError(platform.errors, DeviceIoError);
      return false;
    }
    taken += static_cast<std::size_t>(count);
    for (ssize_t i = 0; i < count; ++i) {
      if (port.buffer.size() < SerialBufferLimit) {
        port.buffer.push_back(chunk[static_cast<std::size_t>(i)]);
      } else {
        overflow = true;
      }
    }
  }
  if (overflow) {
    reportError(platform.errors, CommBufferOverflow);
    return false;
  }
  return true;
}

// Sleeps until the device has something or a short slice has passed, keeping the window live.
void awaitInput(Platform& platform) {
  pumpWindow(platform);
  pollfd watch{platform.serial.fd, POLLIN, 0};
  poll(&watch, 1, WaitSliceMilliseconds);
}

// Receives until `done` says enough is buffered. False when an error was reported, including
// the device staying silent for the wait limit (57).
template <typename Done>
bool receiveUntil(Platform& platform, Done done) {
  SerialPort& port = platform.serial;
  const double limit = someoneWatches(platform) ? SerialWindowWaitSeconds : port.waitLimitSeconds;
  double lastArrival = monotonicSeconds();
  for (;;) {
    if (done()) return true;
    const std::size_t before = port.buffer.size();
    if (!receive(platform)) return false;
    if (port.buffer.size() != before) {
      lastArrival = monotonicSeconds();
      continue;
    }
    if (monotonicSeconds() - lastArrival >= limit) {
      reportError(platform.errors, DeviceIoError);
      return false;
    }
    awaitInput(platform);
  }
}

}  // namespace

double typedAheadWaitLimit(const Platform& platform) {
  return someoneWatches(platform) ? std::numeric_limits<double>::infinity()
                                  : platform.serial.waitLimitSeconds;
}

bool parseSerialSettings(std::string_view text, SerialSettings& settings) {
  const std::string upper = upperCased(trimBlanks(text));
  if (upper.size() < 5 || !upper.starts_with("COM") || upper[4] != ':') return false;
  if (upper[3] != '1' && upper[3] != '2') return false;
  std::vector<std::string> fields;
  for (const std::string_view field : splitAtCommas(std::string_view(upper).substr(5))) {
    fields.emplace_back(trimBlanks(field));
  }
  if (fields.size() < 4) return false;
  SerialSettings read;
  read.port = upper[3] - '0';
  speed_t speed{};
  if (!readWholeNumber(fields[0], read.baud) || !speedForBaud(read.baud, speed)) return false;
  if (fields[1].size() != 1 || std::string_view("NEOMS").find(fields[1][0]) == std::string_view::npos)
    return false;
  read.parity = fields[1][0];
  if (!readWholeNumber(fields[2], read.dataBits) || read.dataBits < 5 || read.dataBits > 8)
    return false;
  if (!readWholeNumber(fields[3], read.stopBits) || read.stopBits < 1 || read.stopBits > 2)
    return false;
  for (std::size_t i = 4; i < fields.size(); ++i)
    if (!acceptableOption(fields[i])) return false;
  settings = read;
  return true;
}

void applySerialSettings(termios& line, const SerialSettings& settings) {
  speed_t speed = B9600;
  speedForBaud(settings.baud, speed);
  cfmakeraw(&line);
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  constexpr std::array<tcflag_t, 4> sizes{CS5, CS6, CS7, CS8};
  line.c_cflag |= sizes[static_cast<std::size_t>(std::clamp(settings.dataBits, 5, 8) - 5)];
  if (settings.parity == 'E') line.c_cflag |= PARENB;
  if (settings.parity == 'O') line.c_cflag |= PARENB | PARODD;
  if (settings.parity == 'M') line.c_cflag |= PARENB | CMSPAR | PARODD;
  if (settings.parity == 'S') line.c_cflag |= PARENB | CMSPAR;
  if (settings.stopBits == 2) line.c_cflag |= CSTOPB;
  line.c_cflag |= CLOCAL | CREAD;
  line.c_iflag &= ~(IXON | IXOFF | IXANY);
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
}

bool openSerial(Platform& platform, std::string_view settingsText) {
  SerialPort& port = platform.serial;
  if (port.fd >= 0) {
    reportError(platform.errors, FileAlreadyOpen);
    return false;
  }
  SerialSettings settings;
  if (!parseSerialSettings(settingsText, settings)) {
    reportError(platform.errors, BadFileName);
    return false;
  }
  const std::string device = settings.port == 1 ? platform.options.com1 : platform.options.com2;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reportError(platform.errors, SerialDeviceUnavailable);
    return false;
  }
  termios line{};
  bool configured = tcgetattr(fd, &line) == 0;
  if (configured) {
    applySerialSettings(line, settings);
    configured = tcsetattr(fd, TCSANOW, &line) == 0;
  }
  if (!configured) {  // not a serial device
    ::close(fd);
    reportError(platform.errors, SerialDeviceUnavailable);
    return false;
  }
  port.fd = fd;
  port.deviceName = device;
  port.buffer.clear();
  return true;
}

void closeSerial(Platform& platform) {
  SerialPort& port = platform.serial;
  stopWatchingSerial(platform);  // the watching thread lets go of the descriptor first
  if (port.fd >= 0) ::close(port.fd);
  port.fd = -1;
  port.buffer.clear();
}

bool serialOpen(const Platform& platform) { return platform.serial.fd >= 0; }

bool drainSerialForWait(Platform& platform) {
  SerialPort& port = platform.serial;
  if (port.fd < 0) return false;
  std::array<char, 512> chunk{};
  for (;;) {
    const int events = readinessNow(port.fd);
    if (events < 0 || (events & (POLLHUP | POLLERR | POLLNVAL))) return false;  // reported later
    if (!(events & POLLIN)) return true;
    const std::size_t room = SerialBufferLimit - std::min(port.buffer.size(), SerialBufferLimit);
    if (room == 0) return false;  // the rest stays at the device for the next poll's overflow
    const ssize_t count = read(port.fd, chunk.data(), std::min(room, chunk.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    port.buffer.insert(port.buffer.end(), chunk.data(), chunk.data() + count);
  }
}

int pendingBytes(Platform& platform) {
  if (!portReady(platform)) return 0;
  receive(platform);
  return static_cast<int>(platform.serial.buffer.size());
}

std::string readBytes(Platform& platform, int n) {
  if (!portReady(platform)) return "";
  SerialPort& port = platform.serial;
  const std::size_t wanted = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (!receiveUntil(platform, [&] { return port.buffer.size() >= wanted; }) &&
      port.buffer.size() < wanted)
    return "";
  std::string bytes(port.buffer.begin(), port.buffer.begin() + static_cast<long>(wanted));
  port.buffer.erase(port.buffer.begin(), port.buffer.begin() + static_cast<long>(wanted));
  return bytes;
}

std::string readLine(Platform& platform) {
  if (!portReady(platform)) return "";
  SerialPort& port = platform.serial;
  const auto lineEnd = [&port] { return std::find(port.buffer.begin(), port.buffer.end(), '\r'); };
  const auto complete = [&] {
    return lineEnd() != port.buffer.end() || port.buffer.size() >= SerialBufferLimit;
  };
  const bool received = receiveUntil(platform, complete);
  if (!received && !complete()) return "";
  const auto end = lineEnd();
  const bool ended = end != port.buffer.end();
  std::string line;
  for (auto at = port.buffer.begin(); at != end; ++at)
    if (!(*at == '\n' && line.empty())) line += *at;
  port.buffer.erase(port.buffer.begin(), ended ? end + 1 : end);
  // A line longer than the buffer holds, unless receiving has just reported the overflow.
  if (!ended && received) reportError(platform.errors, CommBufferOverflow);
  return line;
}
