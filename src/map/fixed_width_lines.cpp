#include "map/fixed_width_lines.h"

#include <cmath>
#include <cstdio>

#include "map/number_text.h"

namespace {

constexpr int PointColumns = 4;
constexpr int ColourColumns = 2;  // colours are 0 to 15

// `value` right-aligned in `columns` characters at `out` (it must fit), as "%4d" writes it.
void writeRightAligned(char* out, int columns, int value) {
  // The usual point coordinate, four columns and no sign, without a loop (the converter writes
  // one per point).
  if (columns == PointColumns && value >= 0 && value <= PointMax) {
    const auto digit = [](int d) { return static_cast<char>('0' + d); };
    out[0] = value >= 1000 ? digit(value / 1000) : ' ';
    out[1] = value >= 100 ? digit(value / 100 % 10) : ' ';
    out[2] = value >= 10 ? digit(value / 10 % 10) : ' ';
    out[3] = digit(value % 10);
    return;
  }
  const bool negative = value < 0;
  unsigned magnitude = static_cast<unsigned>(negative ? -value : value);
  int at = columns - 1;
  do {
    out[at--] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && at >= 0);
  if (negative && at >= 0) out[at--] = '-';
  while (at >= 0) out[at--] = ' ';
}

}  // namespace

std::string headerNumberLine(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.*f,", decimals, static_cast<double>(value));
  return text;
}

std::string workNameLine(std::string_view workName) {
  std::string line = "*" + std::string(workName.substr(0, FixedLineLength - 1));
  line.resize(FixedLineLength, ' ');
  return line;
}

std::string featureNameLine(int colour, std::string_view name) {
  std::string line(ColourColumns, ' ');
  writeRightAligned(line.data(), ColourColumns, colour);
  line += ',';
  line.append(name.substr(0, FixedNameColumns));
  line.resize(FixedLineLength, ' ');
  return line;
}

void writePointLine(char* out, int x, int y) {
  writeRightAligned(out, PointColumns, x);
  out[PointColumns] = ',';
  writeRightAligned(out + PointColumns + 1, PointColumns, y);
}

std::string pointLine(int x, int y) {
  std::string line(FixedLineLength, ' ');
  writePointLine(line.data(), x, y);
  return line;
}

// The whole number at the start of `text` in the form the lines are written in (blanks, an
// optional minus, digits, then a comma, a blank or the end); false for any other text.
bool readWrittenWholeNumber(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t first = i;
  int magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 6)
    magnitude = magnitude * 10 + (text[i++] - '0');
  if (i == first || (i < text.size() && text[i] != ',' && text[i] != ' ')) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

int leadingNumber(std::string_view line) {
  int value = 0;
  if (readWrittenWholeNumber(line, value)) return value;
  return static_cast<int>(std::lround(readNumber(line)));
}

int lastThreeColumns(std::string_view line) {
  if (line.size() < 3) return 0;
  return leadingNumber(line.substr(line.size() - 3));
}
