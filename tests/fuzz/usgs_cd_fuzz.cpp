// USGS CD category files of any bytes, read as the editor reads them: drawn over the demo map
// (U) and loaded as a new map (Alt-U). Neither overruns a store, and the loaded map ends in its
// EndMarker within the stores.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/core/map_files.h"
#include "editor/overlays/usgs_cd.h"
#include "map/map_document.h"
#include "overlay_session.h"

namespace {

[[noreturn]] void fail(const char* what, int value) {
  std::fprintf(stderr, "usgs cd: %s (%d)\n", what, value);
  std::abort();
}

// The demo map's bytes, taken once from the seed directory beside the harness or, failing that,
// a small map of its own.
constexpr std::string_view SmallMap =
    "39.5,\"\"\r\n77,\"\"\r\n900,\"\"\r\n38.94444,\"\"\r\n76.16,\"\"\r\n33.33333,\"\"\r\n"
    "1,\"\"\r\nASCII\r\n0,0\r\n 9 ,BAY\r\n100,200\r\n120,220\r\n 0,-1\r\n0,\r\n";

void run(fuzz::OverlaySession& session, const char* command, const char* answers) {
  Editor& editor = *session.editor;
  takeLoadedMap(editor, SmallMap);
  editor.state.screen.screenMode = ScreenMode::map;
  editor.state.turn.lastCommand = command;
  editor.boxPpd = 100;
  editor.state.usgsOriginSet = false;
  session.answer(answers);
  try {
    usgsCdOverlay(editor);
  } catch (const ProgramExit&) {
  } catch (const AbandonCommand&) {
  }
  const MapDocument& document = editor.document;
  if (document.pointCount < 0 || document.pointCount > MaxPointSlots) fail("slots beyond the store", document.pointCount);
  if (document.featureNameCount < 0 || document.featureNameCount > MaxFeatureNames)
    fail("names beyond the store", document.featureNameCount);
  if (document.pointCount > 0 && document.x[document.pointCount] != 0) fail("no EndMarker", document.pointCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OverlaySession session;
  session.writeFile("RD.GRF", std::string_view(reinterpret_cast<const char*>(data), size));
  // The category, then the path to it; the load first takes the four settings as they stand.
  run(session, "U", "RD\nC:\\\n");
  run(session, "", "\n\n\n\nRD\nC:\\\n");
  return 0;
}
