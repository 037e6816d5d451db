/*
 * Turns the flat slot arrays of a map into a list of Features, and counts the slots such a list
 * takes. A slot with x of 0 is a marker whose y is the colour; other slots are points of the
 * Feature opened last.
 */
#include "vikomap/map_features.h"

std::vector<MapFeature> mapFeatures(const MapDocument& document) {
  std::vector<MapFeature> features;
  int names = 0;
  bool open = false;
  for (int slot = 1; slot <= document.pointCount; ++slot) {
    if (document.x[slot] == 0) {
      // Each marker advances the name index, so the third FeatureStart gets the third name, or
      // none when the map has fewer names.
      ++names;
      // A marker in the last slot is the EndMarker and opens no Feature.
      if (slot == document.pointCount) break;
      MapFeature feature;
      feature.colour = document.y[slot];
      if (names <= document.featureNameCount) feature.name = document.featureNames[names];
      features.push_back(feature);
      open = true;
      continue;
    }
    if (!open) {
      features.emplace_back();
      open = true;
    }
    features.back().points.push_back({document.x[slot], document.y[slot]});
  }
  return features;
}

long slotsOf(const std::vector<MapFeature>& features) {
  // Starts at 1 for the EndMarker: Features of 3 and 2 points take 1 + 4 + 3 = 8 slots.
  long slots = 1;
  for (const MapFeature& feature : features) slots += 1 + static_cast<long>(feature.points.size());
  return slots;
}
