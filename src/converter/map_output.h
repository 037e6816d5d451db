#pragma once
// What VORLANE writes for each map: the fixed-width 9-character lines of "temp", ".dat" and
// ".map", the start of a map and the preview of a finished single map.
#include <array>
#include <string>
#include <string_view>

#include "converter/converter.h"
#include "map/fixed_width_lines.h"

// The eight header lines of a map's frame in the fixed-width form; `workName` is the working
// file name with the tag's blanks ("balt  .dat"), of which line 8 keeps 8 characters (filled up
// with blanks to 9 for a short name).
std::array<std::string, MapHeaderLines> fixedHeaderLines(const MapFrame& frame,
                                                        std::string_view workName);
// The same for the map centred at (centreLat, centreLon east-positive).
std::array<std::string, MapHeaderLines> mapHeaderLines(const MapBox& box, float mapRadius,
                                                      float centreLat, float centreLon,
                                                      std::string_view workName);
// The name of a map's files without ".dat" or ".map".
std::string mapFileBase(const ConverterRun& run, const GridMap& grid);
// Starts map k (1-based): names, centre, its UTM position in the current zone, "temp" with the
// header.
void startMapFile(Converter& converter, int k);
// Waits for a key, then draws the thinned map from its ".map" file and waits again.
void showThinnedMap(Converter& converter, const std::string& mapFileName, long recordCount);
