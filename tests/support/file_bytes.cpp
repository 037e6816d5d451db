/*
 * Streams a file whole in binary mode, so CR LF survives, and builds CR LF text to match; a
 * missing file and an empty one both read as "".
 */
#include "support/file_bytes.h"

#include <fstream>
#include <sstream>

std::string readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}
