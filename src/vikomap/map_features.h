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
