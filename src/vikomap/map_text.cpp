/*
 * Converts text between UTF-8 and code page 437 bytes. mapText decodes one character at a time,
 * looks for its byte in the code page, then among the low bytes, and spells it in ASCII letters
 * when both fail. gisText goes the other way, byte by byte. The lookup tables are built on first
 * use and only read afterwards.
 */
#include "vikomap/map_text.h"

#include <array>

#include "platform/code_page.h"
#include "platform/line_entry.h"

namespace {

// The characters of the bytes below 0x20 and of 0x7F, which cp437ByteForCharacter leaves out.
int lowByteFor(char32_t character) {
  // Indexed by byte, with 0x7F in entry 32. Filling it from cp437ToUtf8 keeps both directions in
  // agreement.
  static const std::array<char32_t, 33> characters = [] {
    std::array<char32_t, 33> table{};
    for (int byte = 1; byte < 0x20; ++byte) {
      const std::string text = cp437ToUtf8(static_cast<std::uint8_t>(byte));
      std::size_t position = 0;
      nextUtf8Character(text, position, table[static_cast<std::size_t>(byte)]);
    }
    const std::string text = cp437ToUtf8(0x7F);
    std::size_t position = 0;
    nextUtf8Character(text, position, table[32]);
    return table;
  }();
  for (int byte = 1; byte < 0x20; ++byte)
    if (characters[static_cast<std::size_t>(byte)] == character) return byte;
  return characters[32] == character ? 0x7F : -1;
}

// Latin letters with marks the code page lacks, as their plain letters: U+00C0..U+017F, one
// letter each ('*' where two are needed, see twoLetters).
constexpr std::string_view Latin1Letters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY*saaaaaaaceeeeiiiidnooooo/ouuuuy*y";
constexpr std::string_view ExtendedLetters =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**RrRrRrSsSs"
    "SsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// Letters are found by position, so one missing or extra would shift all those after it; the sizes
// cover U+00C0..U+00FF and U+0100..U+017F.
static_assert(Latin1Letters.size() == 0x40 && ExtendedLetters.size() == 0x80);

std::string_view twoLetters(char32_t character) {
  switch (character) {
    case U'\u00DE': return "TH";
    case U'\u00FE': return "th";
    case U'\u0132': return "IJ";
    case U'\u0133': return "ij";
    case U'\u0152': return "OE";
    case U'\u0153': return "oe";
    default: return "?";
  }
}

// The letters for a character the code page does not have.
std::string_view spelt(char32_t character) {
  static const std::array<char, 256> single = [] {
    std::array<char, 256> letters{};
    for (std::size_t k = 0; k < Latin1Letters.size(); ++k) letters[k] = Latin1Letters[k];
    for (std::size_t k = 0; k < ExtendedLetters.size(); ++k) letters[0x40 + k] = ExtendedLetters[k];
    return letters;
  }();
  if (character >= 0xC0 && character < 0x180) {
    // A reference, not a copy: the returned view points at this letter and must outlive the call,
    // which the static table does. U+00E3 is entry 0x23, "a".
    const char& letter = single[character - 0xC0];
    return letter == '*' ? twoLetters(character) : std::string_view(&letter, 1);
  }
  switch (character) {
    case U'\u00A9': return "(C)";
    case U'\u00AE': return "(R)";
    case U'\u00B4': case U'\u2018': case U'\u2019': case U'\u201A': case U'\u2032': return "'";
    case U'\u00A8': case U'\u201C': case U'\u201D': case U'\u201E': case U'\u2033': return "\"";
    case U'\u00AD': case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013':
    case U'\u2014': case U'\u2212': return "-";
    case U'\u2026': return "...";
    case U'\u00B9': return "1";
    case U'\u00B3': return "3";
    case U'\u00BE': return "3/4";
    default: return "?";
  }
}

}  // namespace

std::string mapText(std::string_view utf8, bool noCommas) {
  std::string out;
  std::size_t position = 0;
  while (position < utf8.size() && out.size() < MaxLineEntryLength) {
    char32_t character = 0;
    // When decoding fails, one byte is taken as it stands and stepped over, so the loop moves on:
    // a lone E9 becomes "é".
    if (!nextUtf8Character(utf8, position, character))
      character = static_cast<unsigned char>(utf8[position++]);  // Latin-1
    // Marks written after their letter ("e" and a combining acute) leave the letter alone.
    if (character >= 0x300 && character < 0x370) continue;
    // Settled before the lookups, so these characters never reach them; "\r\n" gives two blanks.
    if (character < 0x20 || (noCommas && character == ',')) {
      out += ' ';
      continue;
    }
    int byte = cp437ByteForCharacter(character);
    if (byte < 0) byte = lowByteFor(character);
    if (byte >= 0) out += static_cast<char>(byte);
    else out += spelt(character);
  }
  // The loop checks the length before each character, so a last spelling such as "3/4" can run up
  // to two bytes over.
  if (out.size() > MaxLineEntryLength) out.resize(MaxLineEntryLength);
  return out;
}

std::string gisText(std::string_view mapBytes) {
  std::string out;
  for (char c : mapBytes) out += cp437ToUtf8(static_cast<std::uint8_t>(c));
  return out;
}
