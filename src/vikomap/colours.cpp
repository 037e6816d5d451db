/*
 * Translates between palette numbers and names from one table whose index is the colour number.
 * Text is tried as a number first and as a name second, with case, blanks, "_" and "-" ignored on
 * both sides of the comparison.
 */
#include "vikomap/colours.h"

#include <array>
#include <cctype>
#include <charconv>

namespace {

constexpr std::array<const char*, PaletteColours> ColourNames = {
    "black",     "blue",       "green",       "cyan",      "red",          "magenta",
    "brown",     "light grey", "dark grey",   "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow", "white"};

// Lower case without blanks, "_" or "-", so "Light_Red" and "lightred" name the same colour.
std::string squeezed(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ' ' && c != '_' && c != '-')
      result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::string colourName(int colour) {
  if (colour < 0 || colour >= PaletteColours) return "";
  return ColourNames[static_cast<std::size_t>(colour)];
}

bool colourFromText(std::string_view text, int& colour) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the whole text: "7" is taken, while "7x" stops short of the end and
  // goes on to the name search.
  if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
    // A number outside the palette, such as 16, is refused without trying names, and `colour`
    // keeps its old value.
    if (number < 0 || number >= PaletteColours) return false;
    colour = number;
    return true;
  }
  const std::string wanted = squeezed(text);
  for (int k = 0; k < PaletteColours; ++k)
    if (squeezed(ColourNames[static_cast<std::size_t>(k)]) == wanted) {
      colour = k;
      return true;
    }
  return false;
}
