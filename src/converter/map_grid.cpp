/*
 * Computes in 32-bit floats the geometry for the maps of a run: the box, the centres and names,
 * and the header frame. The box from computeMapBox feeds both gridMaps and mapFrameFor. gridMaps
 * divides MapRadiusFactor out again to space the centres, so the box must come from a radius
 * already enlarged by mapRadiusFor. Centres stay east-positive until mapFrameFor turns the
 * longitude west-positive.
 */
#include "converter/map_grid.h"

#include <array>
#include <cmath>

namespace {

// Row by row from the north-west, the order in which the nine-map loop of gridMaps takes them.
constexpr std::array<const char*, GridTagCount> GridTags = {"nw", "nn", "ne", "ww", "cc",
                                                            "ee", "sw", "ss", "se"};
constexpr std::size_t GridNameLength = 6;
constexpr float MetresPerMile = 1854;          // the converter's nautical mile
constexpr float MinutesPerDegree = 60;
// The box is as wide as the 4:3 screen: 4 x radius / 3, multiplied then divided (float order).
constexpr float AspectWidth = 4;
constexpr float AspectHeight = 3;
constexpr float HalfPageHeight = 175;          // the 350-pixel page: half a box high
constexpr float HalfPageWidth = 320;           // the 640-pixel page: half a box wide
constexpr float Pi = 3.14159f;                 // as few digits as the original arithmetic

}  // namespace

float mapRadiusFor(float entryRadius) { return MapRadiusFactor * entryRadius; }

MapBox computeMapBox(float mapRadius, float centreLat) {
  MapBox box;
  box.cosCentreLat = std::cos(Pi * centreLat / 180.0f);
  box.halfHeightMetres = mapRadius * MetresPerMile;
  box.halfWidthMetres = (AspectWidth * mapRadius / AspectHeight) * MetresPerMile;
  // One minute of latitude is taken as one nautical mile.
  box.degreesLatPerMetre = (1.0f / MinutesPerDegree) / MetresPerMile;
  // Meridians draw together away from the equator, so a metre spans more longitude: twice as many
  // degrees at 60 N.
  box.degreesLonPerMetre = box.degreesLatPerMetre / box.cosCentreLat;
  box.halfHeightDegrees = mapRadius / MinutesPerDegree;
  box.halfWidthDegrees = (AspectWidth * mapRadius / AspectHeight) / (box.cosCentreLat * MinutesPerDegree);
  // Needs a radius above zero. A map radius of 10.5 gives 0.175 degrees, and 175 / 0.175 = 1000.
  box.pixelsPerDegree = std::floor(HalfPageHeight / box.halfHeightDegrees + 0.5f);
  // Squeezes map columns to screen columns: at 60 N the same radius is 0.4667 degrees half wide,
  // so 686 pixels per degree and a scale of 0.686.
  box.screenXScale =
      std::floor(HalfPageWidth / box.halfWidthDegrees + 0.5f) / box.pixelsPerDegree;
  return box;
}

std::string gridResultName(const std::string& resultName) {
  // A name of exactly six characters passes whole; "abc" becomes "abc___" below.
  if (resultName.size() > GridNameLength - 1) return resultName.substr(0, GridNameLength);
  std::string name = resultName;
  name.resize(GridNameLength, '_');
  return name;
}

std::vector<GridMap> gridMaps(float centreLat, float centreLon, const std::string& resultName,
                              const MapBox& box, int mapCount) {
  const float lat = centreLat;
  const float lon = centreLon;
  std::vector<GridMap> maps;
  const auto add = [&](const char* tag, float mapLat, float mapLon) {
    GridMap map;
    map.gridTag = tag;
    map.mapCentreLat = mapLat;
    map.mapCentreLon = mapLon;
    maps.push_back(map);
  };
  std::string name = resultName;
  // Neighbouring maps lie one entered radius (not the map radius) apart: their boxes overlap.
  if (mapCount == 1) {
    add("  ", lat, lon);
  } else if (mapCount == 4) {
    name = gridResultName(name);
    // For an entered radius of 10 this is 0.175 / 1.05 = 0.1667 degrees, so north and south
    // centres lie 0.3333 apart under boxes 0.35 high.
    const float dLat = box.halfHeightDegrees / MapRadiusFactor;
    const float dLon = box.halfWidthDegrees / MapRadiusFactor;
    add("nw", lat + dLat, lon - dLon);
    add("ne", lat + dLat, lon + dLon);
    add("sw", lat - dLat, lon - dLon);
    add("se", lat - dLat, lon + dLon);
  } else {
    name = gridResultName(name);
    const float dLat = 2.0f * box.halfHeightDegrees / MapRadiusFactor;
    const float dLon = 2.0f * box.halfWidthDegrees / MapRadiusFactor;
    std::size_t k = 0;
    // Row -1 is the northern one, because its negative offset is subtracted from the latitude.
    for (int r = -1; r <= 1; ++r)
      for (int c = -1; c <= 1; ++c)
        add(GridTags[k++], lat - static_cast<float>(r) * dLat, lon + static_cast<float>(c) * dLon);
  }
  // A single map's name ends in the two blanks of its tag; mapFileBase leaves them out of file
  // names.
  for (GridMap& map : maps) map.mapName = name + map.gridTag;
  return maps;
}

MapFrame mapFrameFor(const MapBox& box, float mapRadius, float centreLat, float centreLon) {
  MapFrame frame;
  frame.originLat = centreLat + box.halfHeightDegrees;
  // West-positive, so the western edge has the larger longitude.
  frame.originLon = std::fabs(centreLon) + box.halfWidthDegrees;
  frame.pixelsPerDegree = box.pixelsPerDegree;
  frame.mapCentreLat = centreLat;
  frame.mapCentreLon = std::fabs(centreLon);
  frame.mapRange = mapRadius;
  return frame;
}

float centreCoordinate(float degrees, float minutes, bool longitude) {
  // Both 123 and -123 with 30 minutes give -123.5.
  if (longitude) return -(std::fabs(degrees) + minutes / MinutesPerDegree);
  return degrees + minutes / MinutesPerDegree;
}
