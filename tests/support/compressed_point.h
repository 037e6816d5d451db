#pragma once
#include <string>

#include "map/map_codec.h"

// The three bytes of a COMPRESSED point line as the codec writes them.
inline std::string encodePointCompressed(int x, int y) {
  std::string line(3, ' ');
  writeCompressedPoint(line.data(), x, y);
  return line;
}
