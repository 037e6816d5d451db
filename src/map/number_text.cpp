#include "map/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SignificantDigits = 7;
// Plain form is used from 1E7 down as long as the digits after the point (leading zeros
// included) number at most this many; smaller magnitudes go to E-notation.
constexpr int MaxPlainFractionDigits = 7;

std::string exponentText(int exponent) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return buffer;
}

}  // namespace

std::string numberText(float value) {
  if (value == 0) return "0";
  // Whole numbers below 1E7 (map pixels, counts: the usual case) are their integer's digits.
  if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long>(value)).ptr;
    return std::string(buffer, end);
  }
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";

  // The float rounded to 7 significant digits: "d.dddddde+XX" gives the digits and the exponent
  // after rounding (so 9999999.9 becoming 1E+07 is seen here).
  char buffer[32] = {};
  // The same text as printf's "%.6e" (both round correctly), without the formatted I/O.
  std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<double>(std::fabs(value)),
                std::chars_format::scientific, SignificantDigits - 1);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, SignificantDigits - 1);
  int exponent = std::atoi(buffer + 2 + SignificantDigits - 1 + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int digitCount = static_cast<int>(digits.size());

  std::string text = value < 0 ? "-" : "";
  const int fractionDigits = digitCount - 1 - exponent;  // digits after the point in plain form
  if (exponent >= SignificantDigits || fractionDigits > MaxPlainFractionDigits) {
    text += digits[0];
    if (digitCount > 1) {
      text += '.';
      text.append(digits, 1, std::string::npos);
    }
    return text + exponentText(exponent);
  }
  if (exponent < 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    return text + digits;
  }
  const int wholeDigits = exponent + 1;
  if (digitCount <= wholeDigits) {
    text += digits;
    text.append(static_cast<std::size_t>(wholeDigits - digitCount), '0');
    return text;
  }
  text.append(digits, 0, static_cast<std::size_t>(wholeDigits));
  text += '.';
  text.append(digits, static_cast<std::size_t>(wholeDigits), std::string::npos);
  return text;
}

std::string paddedNumberText(float value) { return signedNumberText(value) + " "; }

std::string signedNumberText(float value) {
  const std::string text = numberText(value);
  return text[0] == '-' ? text : " " + text;
}

double readNumber(std::string_view text, std::size_t* consumed) {
  std::size_t position = 0;
  while (position < text.size() && text[position] == ' ') ++position;

  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  const std::size_t numberStart = position;
  auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  int mantissaDigits = 0;
  while (isDigit(position)) ++position, ++mantissaDigits;
  if (position < text.size() && text[position] == '.') {
    ++position;
    while (isDigit(position)) ++position, ++mantissaDigits;
  }
  if (mantissaDigits == 0) {
    if (consumed) *consumed = 0;
    return 0;
  }
  // The exponent counts only when digits follow the E (and its sign); "5E" reads as 5.
  if (position < text.size() && (text[position] == 'E' || text[position] == 'e')) {
    std::size_t exponentEnd = position + 1;
    if (exponentEnd < text.size() && (text[exponentEnd] == '+' || text[exponentEnd] == '-'))
      ++exponentEnd;
    if (isDigit(exponentEnd)) {
      while (isDigit(exponentEnd)) ++exponentEnd;
      position = exponentEnd;
    }
  }
  if (consumed) *consumed = position;

  std::string token(text.substr(numberStart, position - numberStart));
  for (char& c : token)
    if (c == 'E') c = 'e';
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives 0, like the reader of the C library.
    const std::size_t e = token.find('e');
    const bool tinyExponent = e != std::string::npos && token[e + 1] == '-';
    value = tinyExponent ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}
