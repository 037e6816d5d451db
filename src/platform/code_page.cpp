#include "platform/code_page.h"

#include <cstdint>

#include "platform/display.h"

bool nextUtf8Character(std::string_view text, std::size_t& position, char32_t& character) {
  if (position >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[position]);
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;  // overlong encodings are refused
  if (lead < 0x80) {
    character = lead;
    ++position;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return false;
  }
  if (position + length > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  character = value;
  position += length;
  return true;
}

std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

int cp437ByteForCharacter(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  // The display's code page table is the one source of the upper half; search it backwards.
  const std::string wanted = encodeUtf8(character);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (cp437ToUtf8(static_cast<std::uint8_t>(byte)) == wanted) return byte;
  }
  return -1;
}

std::string utf8ToCp437(std::string_view text, char replacement) {
  std::string out;
  std::size_t position = 0;
  while (position < text.size()) {
    char32_t character = 0;
    if (!nextUtf8Character(text, position, character)) {
      out += replacement;
      ++position;
      continue;
    }
    const int byte = cp437ByteForCharacter(character);
    out += byte < 0 ? replacement : static_cast<char>(byte);
  }
  return out;
}
