#pragma once
// One serial port (COM1 or COM2) over termios: raw, no flow control, no modem-line waits.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

struct Platform;
struct termios;

constexpr std::size_t SerialBufferLimit = 4096;  // bytes buffered before an overflow (error 69)
// readBytes/readLine give up (error 57) after this much silence from the device: headless (only
// a test plays the device), and with a window, where a person places the tablet's pen first.
constexpr double SerialWaitSeconds = 2.0;
constexpr double SerialWindowWaitSeconds = 30.0;
// A program that waits while the port's descriptor cannot be waited on (bytes left at a full
// buffer, a hang-up not yet reported) wakes this often to poll it.
constexpr double SerialPollSliceSeconds = 0.005;

struct SerialPort {
  int fd = -1;
  std::string deviceName;       // the host device behind the port
  std::deque<char> buffer;      // bytes received and not yet taken
  double waitLimitSeconds = SerialWaitSeconds;  // headless: silence after which a read fails
};

struct SerialSettings {
  int port = 1;                 // 1 or 2
  int baud = 9600;
  char parity = 'N';            // N, E, O, M, S
  int dataBits = 8;
  int stopBits = 1;
};
// Reads "COM1:9600,N,8,1,CS0,DS0,CD0" (any case); false when it is not of that form.
bool parseSerialSettings(std::string_view text, SerialSettings& settings);

// Puts the line settings into a termios record: raw bytes, baud rate, parity, data and stop bits,
// modem lines ignored (CLOCAL), no hardware or software flow control.
void applySerialSettings(termios& line, const SerialSettings& settings);

// Opens the port's device with the settings; failures go to the error handler (68 when the device
// cannot be opened, 55 when the port is already open). Returns true on success.
bool openSerial(Platform& platform, std::string_view settings);
void closeSerial(Platform& platform);
bool serialOpen(const Platform& platform);
// How long a program's own wait for the device, with keys typed ahead, may meet silence before
// it is given up: for ever where someone can press Esc (a window); headless, where nobody can,
// the port's wait limit.
double typedAheadWaitLimit(const Platform& platform);
// Takes what has arrived into the buffer and returns how many bytes wait. I/O errors (57) and
// overflow (69) are reported to the error handler.
int pendingBytes(Platform& platform);
// Before a wait on the port's descriptor: takes what has arrived into the buffer as far as it has
// room, reporting nothing (the program's next poll meets any error). True when the descriptor then
// has nothing to read, so that a wait on it ends only when new bytes come; false when it stays
// readable or has failed (a full buffer, a hang-up) and a wait must not watch it.
bool drainSerialForWait(Platform& platform);
// Takes exactly n buffered bytes (waiting for them when fewer have arrived). When they do not come
// (error 57), nothing is taken and "" returned, so a retry reads them whole.
std::string readBytes(Platform& platform, int n);
// Waits for and takes the bytes up to the next carriage return, which is dropped; a line feed
// before the text is skipped. When the carriage return does not come (error 57), the bytes stay
// buffered and "" is returned; a line that fills the whole buffer is taken as it is (error 69).
std::string readLine(Platform& platform);
