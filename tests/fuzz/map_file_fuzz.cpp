// Map files of any bytes, taken in as the editor's load takes them (ASCII, COMPRESSED and the
// converter's fixed-width form alike). A file the load accepts, saved and read again, must give
// the same document (numbers to the digits the file holds), and from then on saving and reading
// again must change nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "editor/core/editor.h"
#include "editor/core/error_handler.h"
#include "editor/core/map_files.h"
#include "map/map_codec.h"
#include "map/number_text.h"

namespace {

// The editor and the documents are made once: a store of 18000 slots per input would cost more
// than the reading itself.
struct Session {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);
  std::unique_ptr<MapDocument> reread = std::make_unique<MapDocument>();
  std::unique_ptr<MapDocument> rereadAgain = std::make_unique<MapDocument>();
  Session() { installErrorHandler(*editor); }
};

[[noreturn]] void fail(const char* what, int index) {
  std::fprintf(stderr, "map file round trip: %s (%d)\n", what, index);
  std::abort();
}

bool sameNumberText(float a, float b) { return numberText(a) == numberText(b); }

// One unit of the last digit a label coordinate text holds ("39.12" 0.01, "1E-05" 1E-05).
double lastDigitUnit(const std::string& text) {
  const std::size_t e = text.find_first_of("Ee");
  const std::string mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  return std::pow(10.0, exponent - decimals);
}

// The saved label coordinate keeps the value to the digits it writes.
bool labelCoordinateKept(float before, float after, float pixelsPerDegree) {
  const std::string text = labelCoordinateText(before, pixelsPerDegree);
  const double unit = lastDigitUnit(text);
  return std::fabs(double(before) - double(after)) <= unit * 1.000001 + std::fabs(before) * 1e-6;
}

bool isEndMarker(const MapDocument& document, int slot) {
  return slot >= 1 && document.x[slot] == 0 && slot == document.pointCount;
}

void compareWithSaved(const MapDocument& before, bool compressed, const MapDocument& after) {
  const MapHeader& a = before.header;
  const MapHeader& b = after.header;
  const float numbersA[] = {a.originLat,   a.originLon,   a.pixelsPerDegree, a.mapCentreLat,
                            a.mapCentreLon, a.mapRange,    a.reserved};
  const float numbersB[] = {b.originLat,   b.originLon,   b.pixelsPerDegree, b.mapCentreLat,
                            b.mapCentreLon, b.mapRange,    b.reserved};
  for (int n = 0; n < 7; ++n)
    if (!sameNumberText(numbersA[n], numbersB[n])) fail("header number changed", n + 1);
  for (int n = 1; n <= HeaderCommentCount; ++n)
    if (a.comments[n] != b.comments[n]) fail("header comment changed", n);
  const std::string format = compressed && canCompress(before) ? "Compressed"
                             : a.formatLine == "Compressed"      ? "ASCII"
                                                                 : a.formatLine;
  if (b.formatLine != format) fail("format line changed", 8);

  // Every slot comes back where it was; a map that ended without its EndMarker gets one.
  const int slots = before.pointCount;
  const bool completed = slots == 0 || before.x[slots] != 0;
  if (after.pointCount != slots + (completed ? 1 : 0)) fail("slot count changed", slots);
  int feature = 0;
  for (int s = 1; s <= slots; ++s) {
    if (after.x[s] != before.x[s]) fail("slot X changed", s);
    if (before.x[s] != 0) {
      if (after.y[s] != before.y[s]) fail("point Y changed", s);
    } else if (!isEndMarker(before, s)) {
      ++feature;
      if (after.y[s] != before.y[s]) fail("feature colour changed", s);
      if (feature > before.featureNameCount) continue;
      if (after.featureNames[feature] != before.featureNames[feature]) fail("name changed", s);
    }
  }
  if (after.labelCount != before.labelCount) fail("label count changed", before.labelCount);
  for (int m = 1; m <= before.labelCount; ++m) {
    if (after.labelText[m] != before.labelText[m]) fail("label text changed", m);
    if (!labelCoordinateKept(before.labelLat[m], after.labelLat[m], a.pixelsPerDegree))
      fail("label latitude moved", m);
    if (!labelCoordinateKept(before.labelLon[m], after.labelLon[m], a.pixelsPerDegree))
      fail("label longitude moved", m);
    if (!sameNumberText(before.labelShowRange[m], after.labelShowRange[m]))
      fail("label show range changed", m);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  Editor& editor = *session.editor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!takeLoadedMap(editor, bytes)) return 0;
  const bool compressed = editor.state.settings.compressed;
  const std::string saved = encodeMap(editor.document, compressed);
  const MapDecodeResult reread = decodeMap(saved, *session.reread);
  if (reread.notAMap || reread.badValue || reread.stoppedFull) fail("saved map not read whole", 0);
  compareWithSaved(editor.document, compressed, *session.reread);

  const std::string savedAgain = encodeMap(*session.reread, reread.compressed);
  if (savedAgain == saved) return 0;  // the saved file is already what saving it gives
  const MapDecodeResult rereadAgain = decodeMap(savedAgain, *session.rereadAgain);
  if (encodeMap(*session.rereadAgain, rereadAgain.compressed) != savedAgain)
    fail("third save differs from the second", 0);
  return 0;
}
