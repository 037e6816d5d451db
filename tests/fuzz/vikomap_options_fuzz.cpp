// vikomap's option texts of any bytes: the centre, the radius, a colour and a colour rule (the
// input's parts between NULs, which no command-line argument holds), then the maps an import
// plans from that centre and radius. Each gives finite values in range, the values of the plain
// decimal forms as the C library reads them, or a failure of one line.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "vikomap/centre_and_radius.h"
#include "vikomap/colours.h"
#include "vikomap/failure.h"
#include "vikomap/map_import.h"

namespace {

// Aborting is how a broken rule reaches the fuzzer, which keeps the input as a crash. Texts cut
// from the input hold no NUL, so c_str() prints them whole.
[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "vikomap options: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

// Shared by each catch below: refusing a text is a valid outcome as long as the message is one
// non-empty line. An exception of another type is not caught here and ends the run.
void checkFailure(const VikomapFailure& failure, const std::string& text) {
  if (failure.message.empty()) fail("a failure without a message", text);
  if (failure.message.find_first_of("\r\n") != std::string::npos) fail("a failure of more than one line", text);
}

// Strips spaces only; tabs and other white space stay. For "  39.3 " the first kept index is 2 and
// the last 5, so four characters are returned. A text of blanks alone gives "".
std::string blanksTrimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The plain decimal form, its value as the C library reads it.
bool plainDecimal(const std::string& text, float& value) {
  // Forms such as ".5" or "1e3" do not match, and callers then skip the value comparison rather
  // than expect a refusal. Twelve digits at most keep the value finite in a float.
  static const std::regex form(R"(^[+-]?[0-9]{1,12}(\.[0-9]{0,12})?$)");
  if (!std::regex_match(text, form)) return false;
  value = std::strtof(text.c_str(), nullptr);
  return true;
}

// A coordinate in the plain form, or unsigned with its hemisphere letter after it.
bool plainCoordinate(std::string text, const char* letters, float& value) {
  // letters[0] is the positive hemisphere and letters[1] the negative one: "76.6 W" with "EW"
  // loses its letter and the blank before it, reads as 76.6 and becomes -76.6.
  text = blanksTrimmed(text);
  float sign = 1;
  if (!text.empty() && (std::toupper(static_cast<unsigned char>(text.back())) == letters[0] ||
                        std::toupper(static_cast<unsigned char>(text.back())) == letters[1])) {
    sign = std::toupper(static_cast<unsigned char>(text.back())) == letters[0] ? 1.0f : -1.0f;
    text = blanksTrimmed(text.substr(0, text.size() - 1));
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  }
  if (!plainDecimal(text, value)) return false;
  value *= sign;
  return true;
}

void checkCentre(const std::string& text) {
  try {
    const Centre centre = parseCentre(text);
    // Written as negated comparisons so that a NaN, which compares false with everything, fails
    // too.
    if (!(std::fabs(centre.lat) <= 80) || !(std::fabs(centre.lon) <= 180)) fail("a centre out of range", text);
    const std::size_t comma = text.find(',');
    float lat = 0, lon = 0;
    // Values are compared only when both halves are plain. The split is at the first comma, so a
    // second one stays in the longitude half, which is then not plain.
    if (plainCoordinate(text.substr(0, comma), "NS", lat) && plainCoordinate(text.substr(comma + 1), "EW", lon) &&
        (centre.lat != lat || centre.lon != lon))
      fail("a centre read with other values", text);
  } catch (const VikomapFailure& failure) {
    checkFailure(failure, text);
  }
}

void checkRadius(const std::string& text, bool prefixAllowed) {
  try {
    const Radius radius = parseRadius(text, prefixAllowed);
    if (!(std::isfinite(radius.miles) && radius.miles > 0)) fail("a radius out of range", text);
    const std::string trimmed = blanksTrimmed(text);
    // Indexing an empty std::string at 0 yields a NUL character, so an empty text gets prefix 0
    // here.
    const int prefix = prefixAllowed && trimmed[0] == '+' ? 1 : prefixAllowed && trimmed[0] == '-' ? -1 : 0;
    if (radius.detailPrefix != prefix) fail("a detail prefix not as typed", text);
    float miles = 0;
    // An allowed prefix is cut off before the comparison: "-10" must give detailPrefix -1 and 10
    // miles. Without prefixes the sign stays part of the number.
    if (plainDecimal(prefix != 0 ? trimmed.substr(1) : trimmed, miles) && radius.miles != miles)
      fail("a radius read with another value", text);
  } catch (const VikomapFailure& failure) {
    checkFailure(failure, text);
  }
}

// Reduces spellings to one key, so that "Light_Red" and "light red" both become "lightred".
std::string squeezed(const std::string& text) {
  std::string result;
  for (char c : text)
    if (c != ' ' && c != '_' && c != '-') result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// A colour is a number 0..15 written plainly or one of the palette's names, however spelt.
void checkColour(const std::string& text) {
  int colour = -1;
  if (!colourFromText(text, colour)) return;
  if (colour < 0 || colour >= PaletteColours) fail("a colour outside the palette", text);
  static const std::regex number("^-?0*[0-9]{1,2}$");
  // Text that is not a number must match the name of the colour returned; a number must equal it,
  // so "0015" has to give 15 and "-3" can match no colour.
  if (!std::regex_match(text, number) ? squeezed(text) != squeezed(colourName(colour))
                                      : std::atoi(text.c_str()) != colour)
    fail("a colour not the one named", text);
}

void checkColourRule(const std::string& text) {
  try {
    const ColourRule rule = parseColourRule(text);
    if (rule.colour < 1 || rule.colour >= PaletteColours) fail("a rule colour outside 1..15", text);
    if (rule.field.empty() || rule.field.find('=') != std::string::npos) fail("a rule with a bad field", text);
    // The colour's text starts after the field, "=", the value and ":". For "kind=road:light red"
    // that is 4 + 1 + 4 + 1 = 10, leaving "light red". Rebuilding the text below proves that the
    // separators stand where these lengths put them.
    const std::string colourText = text.substr(rule.field.size() + 1 + rule.value.size() + 1);
    int colour = -1;
    if (text != rule.field + "=" + rule.value + ":" + colourText || !colourFromText(colourText, colour) ||
        colour != rule.colour)
      fail("a rule that is not the text's", text);
  } catch (const VikomapFailure& failure) {
    checkFailure(failure, text);
  }
}

void checkPlannedMaps(const std::string& centre, const std::string& radius, int mapCount) {
  ImportOptions options;
  options.centre = centre;
  options.radius = radius;
  options.mapCount = mapCount;
  options.out = "EAST.MAP";
  try {
    const std::vector<ImportMap> maps = planImportMaps(options);
    if (maps.size() != static_cast<std::size_t>(mapCount)) fail("not as many maps as asked for", centre);
    for (const ImportMap& map : maps) {
      const ReadTarget& box = map.target;
      const MapHeader& header = box.header;
      // The differences are tested because an infinite edge could still pass the order
      // comparisons.
      if (!(box.west < box.east && box.south < box.north && std::isfinite(box.east - box.west) &&
            std::isfinite(box.north - box.south)))
        fail("a map box without an inside", centre);
      if (!(header.pixelsPerDegree > 0 && std::isfinite(header.originLat) && std::isfinite(header.originLon) &&
            std::isfinite(header.mapRange) && header.mapRange > 0))
        fail("a map header out of range", centre);
    }
  } catch (const VikomapFailure& failure) {
    checkFailure(failure, centre + " / " + radius);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once per process, before the first input is checked: each palette name must read back as
  // its own number, as given and in capitals with underscores for spaces.
  static const bool namesRead = [] {
    for (int k = 0; k < PaletteColours; ++k) {
      int colour = -1;
      std::string upper = colourName(k);
      for (char& c : upper) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!colourFromText(colourName(k), colour) || colour != k || !colourFromText(upper, colour) || colour != k)
        fail("a colour's own name not read", colourName(k));
    }
    return true;
  }();
  (void)namesRead;
  std::vector<std::string> parts(4);
  std::size_t part = 0;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      // A fourth NUL ends the split, which keeps the index within the four parts; bytes after it
      // are ignored. Parts not reached stay empty and are checked as empty texts.
      if (++part == parts.size()) break;
    } else {
      parts[part] += static_cast<char>(data[k]);
    }
  }
  checkCentre(parts[0]);
  checkRadius(parts[1], false);
  checkRadius(parts[1], true);
  checkColour(parts[2]);
  checkColourRule(parts[3]);
  // The input's length, NULs included, picks the map count: 9 bytes give 1 map, 10 give 4 and 11
  // give 9.
  checkPlannedMaps(parts[0], parts[1], size % 3 == 0 ? 1 : size % 3 == 1 ? 4 : 9);
  return 0;
}
