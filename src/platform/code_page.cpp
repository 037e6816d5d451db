// Code page 437, the character set of the display and of the programs' texts: both of its
// tables (the characters of the bytes, and the bytes of the characters) live here.
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Code page 437: the characters of the control codes, then 0x7F, then 0x80..0xFF.
constexpr char32_t Cp437Low[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
// Indexed by byte - 0x80, so the order of the entries is the mapping itself: the fourth entry of
// the 0xB0 row, U+2502, is byte 0xB3. Moving an entry changes both directions, since the sorted
// table below is derived from this one.
constexpr char32_t Cp437High[128] = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

constexpr char32_t DeleteCharacter = U'\u2302';  // what byte 0x7F shows

// The upper half the other way round: (character, byte) sorted by character, built once by the
// compiler, so that a lookup is a binary search instead of a walk over 128 texts.
struct ByteOfCharacter {
  char32_t character;
  std::uint8_t byte;
};
// Pairs each character with its byte before sorting, because sorting loses the position that gave
// the byte: index 2 becomes {U+00E9, 0x82}.
constexpr std::array<ByteOfCharacter, 128> sortedUpperHalf() {
  std::array<ByteOfCharacter, 128> table{};
  for (int index = 0; index < 128; ++index) {
    table[index] = {Cp437High[index], static_cast<std::uint8_t>(0x80 + index)};
  }
  // The order must agree with the comparison in cp437ByteForCharacter, or its binary search misses
  // entries that are present.
  std::sort(table.begin(), table.end(), [](const ByteOfCharacter& a, const ByteOfCharacter& b) {
    return a.character < b.character;
  });
  return table;
}
constexpr std::array<ByteOfCharacter, 128> UpperHalfByCharacter = sortedUpperHalf();

}  // namespace

// On false `character` is left alone as well as `position`, so a caller that wants to go on must
// step past the bad byte itself, as utf8ToCp437 does.
bool nextUtf8Character(std::string_view text, std::size_t& position, char32_t& character) {
  if (position >= text.size()) return false;
  // Plain char may be signed; without the cast a lead byte such as 0xC3 would be negative and pass
  // the ASCII test below.
  const auto lead = static_cast<unsigned char>(text[position]);
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;  // overlong encodings are refused
  if (lead < 0x80) {
    character = lead;
    ++position;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte's low bits start the value. For C3 A9, 0xC3 gives 3, then the loop makes (3 <<
    // 6) | 0x29 = 0xE9.
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    // A continuation byte (0x80..0xBF) in lead position, or 0xF8..0xFF.
    return false;
  }
  // Checked before the loop, which reads up to position + length - 1; a sequence cut off by the
  // end of the text is refused.
  if (position + length > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  // C0 80 would decode to 0, below the smallest value for two bytes, and is refused here; so are
  // surrogates and values past the last Unicode character.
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
    // U+2502 becomes E2 94 82: its top 4 bits, then two groups of 6.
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
  // Control codes pass through too, so a '\n' in a text is still 0x0A when printText looks for it.
  if (character < 0x80) return static_cast<int>(character);
  const auto found = std::lower_bound(
      UpperHalfByCharacter.begin(), UpperHalfByCharacter.end(), character,
      [](const ByteOfCharacter& entry, char32_t wanted) { return entry.character < wanted; });
  // The search stops at the first entry not below the wanted character, which may be a different
  // one: U+00A4 lands on U+00A5 and gives -1.
  if (found == UpperHalfByCharacter.end() || found->character != character) return -1;
  // Returned as an int so that byte 0xFF (U+00A0) stays distinct from -1.
  return found->byte;
}

std::string utf8ToCp437(std::string_view text, char replacement) {
  std::string out;
  std::size_t position = 0;
  while (position < text.size()) {
    char32_t character = 0;
    // Bad input costs one replacement per byte: a text ending in the cut-off sequence E2 94 yields
    // two. A valid character outside the code page yields just one, however many bytes it took.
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

std::string cp437ToUtf8(std::uint8_t byte) {
  // Control codes come back as their pictures, so this does not undo utf8ToCp437 for them: 0x0A
  // gives U+25D9, not a line break.
  if (byte < 0x20) return encodeUtf8(Cp437Low[byte]);
  if (byte == 0x7F) return encodeUtf8(DeleteCharacter);
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  return encodeUtf8(Cp437High[byte - 0x80]);
}
