// Placeholder definitions; replaced by the real ones.
#include "map/map_codec.h"

MapDecodeResult decodeMap(std::string_view, MapDocument& document) {
  clearDocument(document);
  return {};
}
std::string encodeMap(const MapDocument&, bool) { return {}; }
bool canCompress(const MapDocument&) { return false; }
std::string encodePointCompressed(int, int) { return {}; }
MapPixel decodePointCompressed(std::string_view) { return {}; }
std::string labelCoordinateText(float, float) { return {}; }
MapReader makeMapReader(std::string_view bytes) { return MapReader{bytes}; }
bool atEnd(const MapReader& reader) { return reader.position >= reader.bytes.size(); }
double readNumberField(MapReader&, bool*) { return 0; }
std::string readTextField(MapReader&) { return {}; }
std::string readRestOfLine(MapReader&) { return {}; }
double readNumberAndRest(MapReader&, std::string&) { return 0; }
void readLabelFields(MapReader&, std::string&, float&, float&, float&) {}
bool readHeader(MapReader&, MapHeader&) { return true; }
MapHeader decodeHeader(std::string_view) { return {}; }
