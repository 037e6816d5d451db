/*
 * Turns a typed centre and radius into checked numbers. checkedAnswers runs the whole path:
 * parseCentre splits at the comma and has parseCoordinate read each half, parseRadius reads the
 * miles and an optional detail sign, and checkDlgAnswers then judges the combined answers. Text
 * that does not parse ends in fail, with the typed text in the message.
 */
#include "vikomap/centre_and_radius.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "converter/map_grid.h"
#include "platform/text.h"
#include "vikomap/failure.h"

namespace {

constexpr float MaxCentreLatitude = 80;    // beyond it the box's longitudes run away
constexpr float MaxCentreLongitude = 180;

std::string trimmed(std::string_view text) { return std::string(trimBlanks(text)); }

// True only when strtof consumes the text to its end, so "12x" fails while "39.3" and "1e2" pass.
// Infinities and NaN are refused, which lets callers compare the value with their limits directly.
bool wholeNumber(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// One coordinate: a signed number, or an unsigned one with its hemisphere letter after it, in
// decimal degrees or as degrees:minutes.
bool parseCoordinate(std::string text, const char* letters, bool longitude, float& value) {
  text = trimmed(text);
  float sign = 1;
  if (!text.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (last == letters[0] || last == letters[1]) {
      text = trimmed(text.substr(0, text.size() - 1));
      // The letter already gives the sign, so "-39.3S" is refused, while "39.3S" becomes 39.3
      // times -1.
      if (text.empty() || text[0] == '-' || text[0] == '+') return false;
      sign = last == letters[0] ? 1.0f : -1.0f;
    }
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!wholeNumber(text, value)) return false;
    value *= sign;
    return true;
  }
  float degrees = 0, minutes = 0;
  if (!wholeNumber(text.substr(0, colon), degrees) || !wholeNumber(text.substr(colon + 1), minutes) ||
      minutes < 0 || minutes >= 60)
    return false;
  // signbit, not a comparison with 0, because "-0:30" parses its degrees as -0.0 and would
  // otherwise lose its minus sign. For "39:18S" the degrees are positive and sign is -1, so the
  // two differ and negative is true.
  const bool negative = std::signbit(degrees) != (sign < 0);
  // The converter's own arithmetic for a typed "dd,mm": west longitudes and north latitudes are
  // the same floats as VORLANE computes.
  if (longitude) {
    const float west = centreCoordinate(degrees, minutes, true);
    value = negative ? west : -west;
  } else {
    const float north = centreCoordinate(std::fabs(degrees), minutes, false);
    value = negative ? -north : north;
  }
  return true;
}

}  // namespace

Centre parseCentre(const std::string& text) {
  const std::string usage =
      "bad --centre \"" + text + "\" (give LAT,LON in degrees: 39.3,-76.6 or 39.3N,76.6W)";
  const std::size_t comma = text.find(',');
  // Exactly one comma is accepted, so minutes must follow a colon: "39:18N,76:36W".
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) fail(usage);
  Centre centre;
  if (!parseCoordinate(text.substr(0, comma), "NS", false, centre.lat) ||
      !parseCoordinate(text.substr(comma + 1), "EW", true, centre.lon))
    fail(usage);
  if (std::fabs(centre.lat) > MaxCentreLatitude)
    fail("the centre's latitude " + trimmed(text.substr(0, comma)) + " is beyond 80 degrees");
  if (std::fabs(centre.lon) > MaxCentreLongitude)
    fail("the centre's longitude " + trimmed(text.substr(comma + 1)) + " is beyond 180 degrees");
  return centre;
}

Radius parseRadius(const std::string& text, bool prefixAllowed) {
  Radius radius;
  std::string number = trimmed(text);
  // With the prefix allowed, "-40" means 40 miles and detailPrefix -1. Otherwise the sign stays in
  // the number: "+40" is plain 40 and "-40" fails the test for miles above 0.
  if (prefixAllowed && !number.empty() && (number[0] == '+' || number[0] == '-')) {
    radius.detailPrefix = number[0] == '+' ? 1 : -1;
    number = number.substr(1);
  }
  if (!wholeNumber(number, radius.miles) || !(radius.miles > 0))
    fail("bad --radius \"" + text + "\" (give nautical miles above 0)");
  return radius;
}

DlgAnswers checkedAnswers(const std::string& centreText, const std::string& radiusText,
                          int mapCount, const std::string& resultName, bool prefixAllowed) {
  const Centre centre = parseCentre(centreText);
  const Radius radius = parseRadius(radiusText, prefixAllowed);
  DlgAnswers answers;
  answers.resultName = resultName;
  answers.centreLat = centre.lat;
  answers.centreLon = centre.lon;
  answers.radius = radius.miles;
  answers.detailPrefix = radius.detailPrefix;
  answers.mapCount = mapCount;
  const std::string problem = checkDlgAnswers(answers);
  if (!problem.empty()) fail(problem);
  return answers;
}
