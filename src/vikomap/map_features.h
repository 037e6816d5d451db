#pragma once
// A map's Features as plain lists: what export writes and import builds before the map file.
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_document.h"

// One Feature: its colour, its name and its points in map pixels.
struct MapFeature {
  int colour = 0;
  std::string name;
  std::vector<MapPixel> points;
  // What import's fitting reads besides the points: the Feature's rank (higher stays first),
  // the indexes of points it keeps whatever the budget (where borders shared with other
  // Features begin and end), and whether it comes as drawn from a map (not chained or shared).
  double rank = 0;
  std::vector<std::uint32_t> joints;
  bool asDrawn = false;
};

// The Features of a document in slot order. MapPoints before the first FeatureStart form a
// Feature of colour 0 without a name.
std::vector<MapFeature> mapFeatures(const MapDocument& document);

// Slots the Features take in a map: a FeatureStart and the points of each, and the EndMarker.
long slotsOf(const std::vector<MapFeature>& features);

// A map pixel as GIS data places it, in 64-bit: longitude east positive, latitude; and back,
// rounded halves to even. The two agree exactly for every pixel of every scale, so that an
// exported map comes back on the same pixels.
struct GisPlace {
  double lon = 0;
  double lat = 0;
};
GisPlace gisPlace(const MapHeader& header, int x, int y);
// The pixel of a place (longitude east positive); beyond the 16-bit range it stays at its end.
MapPixel pixelOf(const MapHeader& header, double lon, double lat);

// A map's 32-bit number as the shortest decimal that reads back as the same float, so that 38.9783
// stays 38.9783 in GIS data and returns unchanged.
double gisNumber(float value);
