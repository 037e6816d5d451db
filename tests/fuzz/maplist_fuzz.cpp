// MAPLIST files of any bytes, read line by line through the file layer into the MAPLIST store
// as the editor reads them. The store never holds more than its limit, and its counts agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/overlays/maplist.h"
#include "overlay_session.h"

namespace {

[[noreturn]] void fail(const char* what, int value) {
  std::fprintf(stderr, "maplist: %s (%d)\n", what, value);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OverlaySession session;
  session.writeFile("MAPLIST.USA", std::string_view(reinterpret_cast<const char*>(data), size));
  Platform& platform = *session.platform;
  MaplistStore& store = session.editor->overlays.maplist;
  store.maplistCount = 0;
  store.activeCount = 0;
  InputFile file;
  if (!openInput(platform, file, "C:\\MAPLIST.USA")) fail("the file does not open", 0);
  MaplistReading reading;
  std::string line;
  while (readLineBytes(platform, file, line)) {
    if (!takeMaplistLine(reading, store, line)) break;
  }
  closeInput(file);
  if (store.maplistCount < 0 || store.maplistCount > MaplistEntryLimit)
    fail("entry count beyond the store", store.maplistCount);
  if (store.activeCount < 0 || store.activeCount > store.maplistCount)
    fail("more active maps than entries", store.activeCount);
  for (int n = 1; n <= store.maplistCount; ++n) {
    if (store.listName[n].find_first_of("\r\n") != std::string::npos) fail("a name with a line end", n);
  }
  return 0;
}
