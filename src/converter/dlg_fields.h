#pragma once
// The fields of DLG records: numbers in fixed columns, read fast where they take the plain form
// the files are written in, else through the general number reader.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Reads text made of blanks, an optional sign, digits with an optional point and blanks, the
// plain decimals of the coordinate fields: the digits as a whole number divided by a power of
// ten. Both are exact doubles, so the quotient is the correctly rounded value of the text, as the
// general number reader gives it. False (value untouched) for any other text.
inline bool readPlainDecimal(const char* p, const char* stop, double& value) {
  static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  while (p < stop && *p == ' ') ++p;
  bool negative = false;
  if (p < stop && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  while (p < stop && static_cast<unsigned>(*p - '0') < 10) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    ++digits;
  }
  if (p < stop && *p == '.') {
    ++p;
    while (p < stop && static_cast<unsigned>(*p - '0') < 10) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
      ++decimals;
    }
  }
  while (p < stop && *p == ' ') ++p;
  if (p != stop || digits + decimals > 15) return false;
  const double magnitude = static_cast<double>(mantissa) / PowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Reads a 12-column field of the form the coordinates are written in, blanks then digits with
// two decimals ("   327416.08"), eight digits at a time, as its hundredths (32741608). False for
// any other text (a sign, other decimals, stray characters).
inline bool readHundredths(const char* field, std::uint64_t& hundredths) {
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  if (field[9] != '.') return false;
  const unsigned fraction1 = static_cast<unsigned>(field[10] - '0');
  const unsigned fraction2 = static_cast<unsigned>(field[11] - '0');
  if (fraction1 > 9 || fraction2 > 9) return false;
  // Characters 2 to 9 as one word, the first character in the lowest byte.
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, field + 1, sizeof w);
  } else {
    for (int i = 0; i < 8; ++i)
      w |= static_cast<std::uint64_t>(static_cast<unsigned char>(field[1 + i])) << (8 * i);
  }
  // Every byte a blank (0x20) or a digit (0x30-0x39).
  if ((w & (0xE0 * Ones)) != 0x20 * Ones) return false;
  const std::uint64_t blanks = (~w & (0x10 * Ones)) >> 4;  // 0x01 in each blank byte
  if ((w & (0x0F * Ones) & (blanks * 0x0F)) != 0) return false;
  if ((((w & (0x0F * Ones)) + 0x06 * Ones) & (0x10 * Ones)) != 0) return false;
  // Blanks only before the digits: the first characters, the low bytes.
  const std::uint64_t blankBytes = blanks * 0xFF;
  if ((blankBytes & (blankBytes + 1)) != 0) return false;
  std::uint64_t whole = 0;
  const char first = field[0];
  if (first != ' ') {
    const unsigned digit = static_cast<unsigned>(first - '0');
    if (digit > 9 || blanks != 0) return false;
    whole = digit * 100000000ULL;
  }
  std::uint64_t v = (w | (0x10 * Ones)) - 0x30 * Ones;   // blanks read as leading zeros
  v = ((v * 10) + (v >> 8)) & 0x00FF00FF00FF00FFULL;     // pairs of digits
  v = ((v * 100) + (v >> 16)) & 0x0000FFFF0000FFFFULL;   // fours
  v = ((v * 10000) + (v >> 32)) & 0xFFFFFFFFULL;         // the eight digits
  hundredths = ((whole + v) * 10 + fraction1) * 10 + fraction2;
  return true;
}

// Words of 8 characters of a field in a fixed form, the first character in the lowest byte.
// XOR their pattern leaves 0 in each blank and point byte and 0 to 9 in each digit byte; adding
// 0x80 less a byte's limit then sets its high bit when the byte is beyond it.
inline std::uint64_t fieldWord(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
  return word;
}
// The pattern (or the limits) of `blanks` blanks then digits.
constexpr std::uint64_t blanksThenDigits(int blanks, std::uint64_t blank, std::uint64_t digit) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | (i < blanks ? blank : digit);
  return word;
}
// The high bits of the bytes of a word XOR its pattern that are beyond their limits: 0 when the
// word is in its form.
constexpr std::uint64_t outOfForm(std::uint64_t word, std::uint64_t limits) {
  return (word | (word + limits)) & 0x8080808080808080ULL;
}
// Characters 5 to 12 of a coordinate field in its plain form: five digits, the point, two digits.
constexpr std::uint64_t CoordinateBackPattern = 0x30302E3030303030ULL;
constexpr std::uint64_t CoordinateBackLimits = 0x76767F7676767676ULL;
// The number of eight digit bytes (0 to 9, the first and highest in the lowest byte). Each step
// adds each group times its weight to the group after it in one multiplication.
constexpr std::uint64_t eightDigits(std::uint64_t digits) {
  std::uint64_t v = (digits * (10 * 256 + 1)) >> 8;                        // pairs of digits
  v = ((v & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;             // fours
  return ((v & 0x0000FFFF0000FFFFULL) * (10000 * 0x100000000ULL + 1)) >> 32;  // the eight
}

// readHundredths for the one form the files write each coordinate in: blanks, exactly `Digits`
// digits (eastings 6, northings 7), a point and two digits. What it takes readHundredths takes
// too, with the same value; anything else is left to it (false).
template <int Digits>
inline bool readHundredthsOfForm(const char* field, std::uint64_t& hundredths) {
  static_assert(Digits >= 5 && Digits <= 8);
  constexpr int Blanks = 8 - Digits;  // of characters 2 to 9
  constexpr std::uint64_t Pattern = blanksThenDigits(Blanks, 0x20, 0x30);
  constexpr std::uint64_t Limits = blanksThenDigits(Blanks, 0x7F, 0x76);
  const std::uint64_t digits = fieldWord(field + 1) ^ Pattern;
  const std::uint64_t tail = fieldWord(field + 4) ^ CoordinateBackPattern;
  if ((outOfForm(digits, Limits) | outOfForm(tail, CoordinateBackLimits)) != 0 || field[0] != ' ')
    return false;
  hundredths = eightDigits(digits) * 100 + ((tail >> 48) & 0xFF) * 10 + (tail >> 56);
  return true;
}

// Characters 1 to 16 of a coordinate pair in the files' own form: the easting's three blanks and
// first five digits; its last digit, point and two digits, the northing's two blanks and first
// two digits. Characters 17 to 24 are the northing's CoordinateBack form.
constexpr std::uint64_t UsualPairFrontPattern = 0x3030303030202020ULL;
constexpr std::uint64_t UsualPairFrontLimits = 0x76767676767F7F7FULL;
constexpr std::uint64_t UsualPairMiddlePattern = 0x3030202030302E30ULL;
constexpr std::uint64_t UsualPairMiddleLimits = 0x76767F7F76767F76ULL;

// A coordinate pair (24 columns: the easting, then the northing) read as readHundredthsOfForm<6>
// reads its easting and readHundredthsOfForm<7> its northing, in one pass over three words: true
// with both values when both are in that form and the easting is not 0, else false.
inline bool readUsualPair(const char* pair, std::uint64_t& easting, std::uint64_t& northing) {
  const std::uint64_t front = fieldWord(pair) ^ UsualPairFrontPattern;
  const std::uint64_t middle = fieldWord(pair + 8) ^ UsualPairMiddlePattern;
  const std::uint64_t back = fieldWord(pair + 16) ^ CoordinateBackPattern;
  if ((outOfForm(front, UsualPairFrontLimits) | outOfForm(middle, UsualPairMiddleLimits) |
       outOfForm(back, CoordinateBackLimits)) != 0)
    return false;
  // The easting's hundredths are its eight digits: characters 4 to 9, then 11 and 12.
  const std::uint64_t e = eightDigits((front >> 24) | ((middle & 0xFF) << 40) |
                                      ((middle & 0xFFFF0000ULL) << 32));
  if (e == 0) return false;
  // The northing's whole metres from characters 14 (a blank, read as 0) to 21, then its decimals.
  const std::uint64_t metres = eightDigits((middle >> 40) | (back << 24));
  easting = e;
  northing = metres * 100 + ((back >> 48) & 0xFF) * 10 + (back >> 56);
  return true;
}

// The whole metres of a coordinate field in the form the files write them, blanks, `Digits`
// digits without a leading zero, a point and two digits ("   327416.08" with six, eastings;
// "  4346219.05" with seven, northings), as a key that orders as the metres do: the digit
// characters as one big-endian number. Cheaper than reading the field: no multiplication.
// 0 for any other text.
template <int Digits>
inline std::uint64_t metresKey(const char* field) {
  static_assert(Digits >= 5 && Digits <= 8);
  constexpr int Blanks = 9 - Digits;  // of characters 1 to 8
  constexpr std::uint64_t FrontPattern = blanksThenDigits(Blanks, 0x20, 0x30);
  constexpr std::uint64_t FrontLimits = blanksThenDigits(Blanks, 0x7F, 0x76);
  std::uint64_t digits = 0;
  std::memcpy(&digits, field + 1, sizeof digits);
  if constexpr (std::endian::native == std::endian::little)
    digits = __builtin_bswap64(digits);  // characters 2 to 9, character 2 in the highest byte
  if ((outOfForm(fieldWord(field) ^ FrontPattern, FrontLimits) |
       outOfForm(fieldWord(field + 4) ^ CoordinateBackPattern, CoordinateBackLimits)) != 0 ||
      field[Blanks] == '0')
    return 0;
  return digits & (~0ULL >> (64 - 8 * Digits));  // the digits before the point
}
// The key of whole metres below 10^Digits in the same order (leading zeros as digits).
template <int Digits>
inline std::uint64_t metresKeyOf(std::uint64_t metres) {
  std::uint64_t key = 0;
  for (int i = 0; i < Digits; ++i, metres /= 10) key |= ('0' + metres % 10) << (8 * i);
  return key;
}

// The number in columns first .. first + width - 1 of a record, blanks ignored (all blank: 0).
double dlgFieldNumber(std::string_view record, int firstColumn, int width);
// The same rounded to the nearest whole number.
long dlgFieldInteger(std::string_view record, int firstColumn, int width);

// The records of a DLG optional-format file whose fields the converter reads.
enum class DlgRecord { controlPoint, category, line, attribute, coordinate };

// A field of a record: where it lies (columns 1-based) and what it holds.
struct DlgField {
  DlgRecord record;
  int firstColumn;
  int width;
  const char* meaning;
  constexpr int lastColumn() const { return firstColumn + width - 1; }
};

// The record layout: every field the converter reads. A control point's easting field takes in
// the blank columns before the number; so does a line record's pair count.
namespace DlgLayout {
inline constexpr DlgField ControlLongitude = {DlgRecord::controlPoint, 19, 12,
                                              "longitude of the corner, degrees"};
inline constexpr DlgField ControlEasting = {DlgRecord::controlPoint, 31, 18,
                                            "UTM easting of the corner, metres"};
inline constexpr DlgField ControlNorthing = {DlgRecord::controlPoint, 49, 12,
                                             "UTM northing of the corner, metres"};
inline constexpr DlgField CategoryNodes = {DlgRecord::category, 31, 6, "number of node elements"};
inline constexpr DlgField CategoryAreas = {DlgRecord::category, 47, 6, "number of area elements"};
inline constexpr DlgField CategoryLines = {DlgRecord::category, 63, 6, "number of line elements"};
// The record type is column 1 of every element record; the progress line shows it and the ID.
inline constexpr DlgField ElementStart = {DlgRecord::line, 1, 6, "record type and element ID"};
inline constexpr DlgField LineId = {DlgRecord::line, 2, 5, "line element ID"};
inline constexpr DlgField LinePairs = {DlgRecord::line, 31, 18, "number of coordinate pairs"};
inline constexpr DlgField LineCodes = {DlgRecord::line, 49, 6, "number of attribute codes"};
// Code pair k (0-based) of an attribute record lies AttributePairColumns * k columns further on.
inline constexpr DlgField AttributeMajor = {DlgRecord::attribute, 1, 6, "major code of pair 1"};
inline constexpr DlgField AttributeMinor = {DlgRecord::attribute, 7, 6, "minor code of pair 1"};
inline constexpr int AttributePairColumns = 12;
inline constexpr int CodePairsPerAttributeRecord = 6;
// Pair k (0-based) of a coordinate record lies CoordinatePairColumns * k columns further on.
inline constexpr DlgField CoordinateEasting = {DlgRecord::coordinate, 1, 12,
                                               "UTM easting of pair 1, metres"};
inline constexpr DlgField CoordinateNorthing = {DlgRecord::coordinate, 13, 12,
                                                "UTM northing of pair 1, metres"};
inline constexpr int CoordinatePairColumns = 24;
inline constexpr int PairsPerCoordinateRecord = 3;
}  // namespace DlgLayout

inline double dlgFieldNumber(std::string_view record, const DlgField& field) {
  return dlgFieldNumber(record, field.firstColumn, field.width);
}
inline long dlgFieldInteger(std::string_view record, const DlgField& field) {
  return dlgFieldInteger(record, field.firstColumn, field.width);
}
