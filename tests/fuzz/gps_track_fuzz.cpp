// GPS track histories of any bytes, read line by line through the file layer into the track
// store as the editor reads them. The store never holds more than its limit, and every record
// met is counted.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/overlays/gps_track.h"
#include "overlay_session.h"

namespace {

[[noreturn]] void fail(const char* what, int value) {
  std::fprintf(stderr, "gps track: %s (%d)\n", what, value);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OverlaySession session;
  session.writeFile("TRIP.HST", std::string_view(reinterpret_cast<const char*>(data), size));
  Platform& platform = *session.platform;
  TrackStore& store = session.editor->overlays.track;
  store.trackCount = 0;
  InputFile file;
  if (!openInput(platform, file, "C:\\TRIP.HST")) fail("the file does not open", 0);
  TrackReading reading;
  std::string line;
  while (readLineBytes(platform, file, line)) takeTrackLine(reading, store, line);
  closeInput(file);
  if (store.trackCount < 0 || store.trackCount > TrackLimit) fail("count beyond the store", store.trackCount);
  if (reading.recordsSeen < store.trackCount) fail("fewer records seen than stored", reading.recordsSeen);
  return 0;
}
