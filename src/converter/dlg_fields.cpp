/*
 * Reads numbers from fixed columns by trying the plain-decimal reader on the record in place, then
 * the general reader on a copy without blanks; the integer form rounds that result.
 */
#include "converter/dlg_fields.h"

#include <algorithm>
#include <cmath>

#include "map/number_text.h"

namespace {
constexpr long MaxElementCount = 1000000000;  // beyond any file; keeps the arithmetic in range
}  // namespace

double dlgFieldNumber(std::string_view record, int firstColumn, int width) {
  const std::size_t begin = static_cast<std::size_t>(firstColumn - 1);
  // A record ending before the field leaves nothing to read, and a shorter one cuts it off.
  const std::size_t end = std::min(record.size(), begin + static_cast<std::size_t>(width));
  double value = 0;
  if (begin < end && readPlainDecimal(record.data() + begin, record.data() + end, value))
    return value;
  char text[96];
  std::size_t count = 0;
  // Inner blanks vanish too: "1 234" reads as 1234.
  for (std::size_t i = begin; i < end; ++i)
    if (record[i] != ' ' && count < sizeof text) text[count++] = record[i];
  return readNumber(std::string_view(text, count));
}

long dlgFieldInteger(std::string_view record, int firstColumn, int width) {
  const double value = dlgFieldNumber(record, firstColumn, width);
  const double limited = std::clamp(value, -double(MaxElementCount), double(MaxElementCount));
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2.
  return static_cast<long>(std::nearbyint(limited));
}

