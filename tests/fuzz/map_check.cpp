/*
 * Decodes map bytes into one document reused across calls, passing only problem-free results.
 */
#include "map_check.h"

#include <memory>

#include "map/map_codec.h"

bool readsAsWholeMap(std::string_view bytes, int& slots) {
  static auto document = std::make_unique<MapDocument>();
  const MapDecodeResult result = decodeMap(bytes, *document);
  // Set even when the result is false.
  slots = document->pointCount;
  return !result.notAMap && !result.badValue && !result.stoppedFull;
}
