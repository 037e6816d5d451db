/*
 * Turns a document's slot arrays into a list of Features, and converts between map pixels and
 * places in degrees. Header longitudes are positive to the west and GIS ones to the east, so
 * originLon is subtracted on the way out and added on the way back; gisPlace and pixelOf must stay
 * inverses of each other.
 */
#include "vikomap/map_features.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

std::vector<MapFeature> mapFeatures(const MapDocument& document) {
  std::vector<MapFeature> features;
  int names = 0;
  bool open = false;
  for (int slot = 1; slot <= document.pointCount; ++slot) {
    // An x of 0 is no point: it starts a Feature, with the colour in y, or in the last slot is the
    // EndMarker, whose name belongs to no Feature.
    if (document.x[slot] == 0) {
      ++names;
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
  // Starts at 1 for the EndMarker: Features of 3 points and 1 point take 1 + 4 + 2 = 7 slots.
  long slots = 1;
  for (const MapFeature& feature : features) slots += 1 + static_cast<long>(feature.points.size());
  return slots;
}

GisPlace gisPlace(const MapHeader& header, int x, int y) {
  const double pixelsPerDegree = header.pixelsPerDegree;
  return {x / pixelsPerDegree - static_cast<double>(header.originLon),
          static_cast<double>(header.originLat) - y / pixelsPerDegree};
}

namespace {

std::int16_t pixelValue(double value) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  constexpr double Low = std::numeric_limits<std::int16_t>::min();
  constexpr double High = std::numeric_limits<std::int16_t>::max();
  // Written as a negation so that a NaN, which fails the test, ends at Low instead of reaching the
  // cast.
  if (!(rounded >= Low)) return static_cast<std::int16_t>(Low);
  if (!(rounded <= High)) return static_cast<std::int16_t>(High);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

MapPixel pixelOf(const MapHeader& header, double lon, double lat) {
  const double pixelsPerDegree = header.pixelsPerDegree;
  return {pixelValue((static_cast<double>(header.originLon) + lon) * pixelsPerDegree),
          pixelValue((static_cast<double>(header.originLat) - lat) * pixelsPerDegree)};
}

double gisNumber(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text - 1, value);
  *written.ptr = '\0';
  const double number = std::strtod(text, nullptr);
  // If the decimal does not narrow back to the same float, the float is widened as it is.
  return static_cast<float>(number) == value ? number : static_cast<double>(value);
}
