#pragma once
// VORLANE's form of a map file: the usual layout with every line exactly nine characters (eleven
// bytes with CR LF), written as fixed-width fields, read back by the map reader like ASCII.
#include <string>
#include <string_view>

constexpr int MapHeaderLines = 8;
constexpr int FixedLineLength = 9;
constexpr int FixedRecordLength = FixedLineLength + 2;  // CR LF
constexpr int FixedNameColumns = 6;
inline constexpr std::string_view FixedFeatureStartLine = "   0,   0";
inline constexpr std::string_view FixedEndMarkerLine = "   0,  -1";  // the file's last line
inline constexpr std::string_view FixedReservedLine = "0,Reservd";

// A header number right-aligned in 8 columns with `decimals` decimals, then a comma.
std::string headerNumberLine(float value, int decimals);
// Line 8: "*" and the first 8 characters of the working file name, filled up to 9 with blanks.
std::string workNameLine(std::string_view workName);
// ' 7,rd 12 ': colour in 2 columns, a comma, the name padded or cut to 6 columns.
std::string featureNameLine(int colour, std::string_view name);
constexpr int PointMin = -999;  // the most a 4-column field holds with its sign
constexpr int PointMax = 9999;
// True when a point's texts fit their 4 columns. Inline: the converter asks for every point it
// places.
inline bool pointFits(int x, int y) {
  return x >= PointMin && x <= PointMax && y >= PointMin && y <= PointMax;
}
// ' 756, 500': X and Y right-aligned in 4 columns each, into out[0..8]; the point must fit.
void writePointLine(char* out, int x, int y);
std::string pointLine(int x, int y);

// The number at the start of a nine-character line (the colour of a feature-name line, X of a
// point) and the one in its last three columns (Y of a point), rounded to a whole number; the
// lines as written are read without the general number reader.
int leadingNumber(std::string_view line);
int lastThreeColumns(std::string_view line);
