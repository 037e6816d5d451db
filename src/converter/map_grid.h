#pragma once
// The map box every map of a run shares, its pixels per degree, the grid of 1, 4 or 9 map
// centres with their tags and names, and the frame a map's header records. Plain arithmetic in
// 32-bit floats, in the converter's order (the map files' bytes depend on it); no platform.
#include <string>
#include <vector>

// The map reaches 5 % beyond the entered radius, so that lines near the edge are not cut.
constexpr float MapRadiusFactor = 1.05f;
// The map radius (nautical miles) for an entered radius.
float mapRadiusFor(float entryRadius);

struct MapBox {
  float cosCentreLat = 1;
  float halfHeightMetres = 0;
  float halfWidthMetres = 0;
  float degreesLatPerMetre = 0;
  float degreesLonPerMetre = 0;
  float halfHeightDegrees = 0;
  float halfWidthDegrees = 0;
  float pixelsPerDegree = 0;  // a whole number
  float screenXScale = 0;
};
// The box of a map of `mapRadius` nautical miles: 2 x radius high, 4/3 of that wide (the 4:3
// screen), 350 map pixels high.
MapBox computeMapBox(float mapRadius, float centreLat);

struct GridMap {
  std::string gridTag = "  ";  // "  " for a single map, else "nw" ... "se"
  float mapCentreLat = 0;
  float mapCentreLon = 0;      // east-positive
  std::string mapName;         // result name (grid name for 4 or 9) followed by the tag
};
constexpr int GridTagCount = 9;
// The result name of a grid of 4 or 9 maps: its first 6 characters, or padded with "_" to 6.
std::string gridResultName(const std::string& resultName);
// The maps of a grid of 1, 4 or 9 around the entered centre (longitude east-positive).
std::vector<GridMap> gridMaps(float centreLat, float centreLon, const std::string& resultName,
                              const MapBox& box, int mapCount);

// What a map's header holds: the origin is the box's north-west corner; longitudes are
// west-positive, as in every map file.
struct MapFrame {
  float originLat = 0;
  float originLon = 0;
  float pixelsPerDegree = 0;
  float mapCentreLat = 0;
  float mapCentreLon = 0;
  float mapRange = 0;  // the map radius
};
MapFrame mapFrameFor(const MapBox& box, float mapRadius, float centreLat, float centreLon);

// A centre coordinate typed as degrees and minutes: a latitude d + m / 60, or a longitude
// -(abs(d) + m / 60), always taken as west (east-positive result).
float centreCoordinate(float degrees, float minutes, bool longitude);
