#pragma once
// Finding the DLG files, the four-corner test in the UTM frame, and the walk over the records of
// a DLG optional-format file (80-character records, 82 bytes with CR LF or 80 unblocked).
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/converter.h"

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

// The number in columns first .. first + width - 1 of a record, blanks ignored (all blank: 0).
double dlgFieldNumber(std::string_view record, int firstColumn, int width);
// The same rounded to the nearest whole number.
long dlgFieldInteger(std::string_view record, int firstColumn, int width);

// Where the parts of a line element lie, for the coordinate records beginning at `first`.
struct LineElementExtent {
  long coordinateFirst = 0;
  long coordinateRecords = 0;
  long attributeRecord = 0;  // its first attribute record; 0 when it has no codes
  long last = 0;             // its last record
};
LineElementExtent lineElementExtent(long first, long pairs, long codes);

// The four-corner test on grid offsets (metres) of the south-west and north-east corners.
bool cornersOverlap(const MapBox& box, float dxSW, float dySW, float dxNE, float dyNE);

// The DLG file names of `dlgPath`: ordinary files in listing order, at most 92.
void listDlgFiles(Converter& converter);
// Reads the corners of the open DLG file, updating the UTM frame; true when it overlaps the map.
bool dlgFileCoversMap(Converter& converter);
// Reads every overlapping DLG file for the current map, then finishes the map.
void scanDlgFiles(Converter& converter);
// Walks the open DLG file's records, extracting the kept lines.
void readDlgFile(Converter& converter);

// The progress line on row 1 is drawn lazily: each new text replaces the one waiting, and the
// waiting one is drawn before anything else touches the screen. The screen ends up the same as if
// every text had been drawn.
void showProgress(Converter& converter, std::string text);
void flushProgress(Converter& converter);
