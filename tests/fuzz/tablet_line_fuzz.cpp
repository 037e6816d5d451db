// Tablet lines of any bytes, split at carriage returns as the serial port's line reading splits
// them. A line the reader takes is short, has its two numbers in the tablet's range and a
// button digit only when it names one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editor/devices/digitizer.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "tablet line: %s: \"%.*s\"\n", what, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

void checkLine(std::string_view line) {
  TabletLine reading;
  if (!parseTabletLine(line, reading)) return;
  if (line.size() > MaxTabletLineLength) fail("an over-long line taken", line);
  // Four or five digits each; X is given as 5000 less the tablet's X.
  if (!(reading.rawY >= 0 && reading.rawY <= 99999)) fail("Y out of range", line);
  if (!(reading.rawX >= 5000 - 99999 && reading.rawX <= 5000)) fail("X out of range", line);
  if (reading.hasButton && !(reading.button >= 0 && reading.button <= 9)) fail("no button digit", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\r');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);  // as the port skips it
    checkLine(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return 0;
}
