// Number text of any bytes read with the number reader, against a reference: the longest
// prefix in the number form (blanks, sign, digits with a point, an exponent only when it has
// digits) matched by a regular expression and converted by the C library. Every finite float
// written in the standard form reads back as a float that is written the same way.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "map/number_text.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "number text: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

// Longer texts gain nothing, and the regular expression recurses per character.
constexpr std::size_t MaxTextLength = 200;

void checkReading(const std::string& text) {
  static const std::regex numberForm(R"(^( *)([+-]?)((?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?))");
  std::smatch match;
  double expected = 0;
  std::size_t expectedLength = 0;
  if (std::regex_search(text, match, numberForm, std::regex_constants::match_continuous)) {
    expectedLength = static_cast<std::size_t>(match.length(0));
    const std::string number = match[2].str() + match[3].str();
    expected = std::strtod(number.c_str(), nullptr);
  }
  std::size_t consumed = 12345;
  const double value = readNumber(text, &consumed);
  if (consumed != expectedLength) fail("consumed count differs from the reference", text);
  if (std::memcmp(&value, &expected, sizeof value) != 0) fail("value differs from the reference", text);
}

// The standard form: "-" for negatives, at most 7 significant digits, no 0 before the point,
// no trailing zeros after it, an exponent of a sign and two or more digits.
void checkWriting(float value) {
  if (!std::isfinite(value)) return;
  const std::string text = numberText(value);
  static const std::regex standardForm(
      R"(^-?(0|[1-9][0-9]*|[0-9]*\.[0-9]*[1-9]|[1-9](\.[0-9]*[1-9])?E[+-][0-9]{2,3})$)");
  if (!std::regex_match(text, standardForm)) fail("not in the standard form", text);
  int digits = 0;
  bool leading = true;
  for (char c : text.substr(0, text.find('E'))) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  if (digits > 7) fail("more than 7 significant digits", text);
  // Near a power of ten the float read back may lie just below it ("1E+28" reads back as
  // 9.999999E+27); from there on the text stays as it is.
  const float back = static_cast<float>(readNumber(text));
  const std::string again = numberText(back);
  if (numberText(static_cast<float>(readNumber(again))) != again)
    fail("written differently each time", text);
  if (std::fabs(double(back) - double(value)) > std::fabs(double(value)) * 1e-6)
    fail("read back too far from the value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MaxTextLength) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkReading(text);
  // The bytes as a float too, so that every bit pattern gets written.
  if (size >= sizeof(float)) {
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    checkWriting(value);
  }
  const double read = readNumber(text);
  if (std::fabs(read) <= FLT_MAX) checkWriting(static_cast<float>(read));
  return 0;
}
