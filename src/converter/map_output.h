#pragma once
// What VORLANE writes for each map: the fixed-width 9-character lines of "temp", ".dat" and
// ".map", the start of a map and the preview of a finished single map.
#include <array>
#include <string>
#include <string_view>

#include "converter/converter.h"

// A header number right-aligned in 8 columns with `decimals` decimals, then a comma.
std::string headerNumberLine(float value, int decimals);
// The eight header lines of a map centred at (centreLat, centreLon east-positive); `workName` is
// the working file name with the tag's blanks ("balt  .dat"), of which line 8 keeps 8 characters
// (filled up with blanks to 9 for a short name).
std::array<std::string, HeaderRecords> mapHeaderLines(const MapBox& box, float mapRadius,
                                                      float centreLat, float centreLon,
                                                      std::string_view workName);
// ' 7,rd 12 ': colour in 2 columns, a comma, the name padded or cut to 6 columns.
std::string featureNameLine(int colour, std::string_view name);
// ' 756, 500': X and Y right-aligned in 4 columns each. Values that do not fit are the caller's.
std::string pointLine(int x, int y);
// True when a point's texts fit their 4 columns.
bool pointFits(int x, int y);

// The number at the start of a 9-character line (the colour of a feature-name line, X of a point)
// and the one in its last three columns (Y of a point).
int leadingNumber(std::string_view line);
int lastThreeColumns(std::string_view line);

// The name of a map's files without ".dat" or ".map".
std::string mapFileBase(const ConverterRun& run, const GridMap& grid);
// Starts map k (1-based): names, centre, its UTM position in the current zone, "temp" with the
// header.
void startMapFile(Converter& converter, int k);
// Waits for a key, then draws the thinned map from its ".map" file and waits again.
void showThinnedMap(Converter& converter, const std::string& mapFileName, long recordCount);
