/*
 * Converts between places in degrees and map pixels, and edits the slots and names of a
 * MapDocument in place. Conversions to pixels share one rounding rule, and the 16-bit limit is
 * applied as a separate, later step. Markers are told from points only by X = 0, and a marker
 * finds its name by its position among the markers, so a change to the marker count shifts which
 * name belongs to which marker. The slot edits move x and y together and keep pointCount at the
 * last used slot.
 */
#include "map/map_document.h"

#include <cmath>
#include <limits>

#include "platform/colours.h"

// Works from the floor, so negative halves follow the same rule: 2.5 gives 2, 3.5 gives 4, and
// -2.5 has floor -3, which is odd, so it gives -2. Infinities and NaN come back unchanged.
float roundHalfEven(float value) {
  if (!std::isfinite(value)) return value;
  const float below = std::floor(value);
  const float fraction = value - below;
  if (fraction > 0.5f) return below + 1;
  if (fraction < 0.5f) return below;
  return std::fmod(below, 2.0f) == 0 ? below : below + 1;
}

// The test is on the rounded value: 32767.4 fits, but 32767.5 rounds to 32768 and does not. NaN
// fails both comparisons and so gives false.
bool fitsMapPixel(float value) {
  const float rounded = roundHalfEven(value);
  return rounded >= std::numeric_limits<std::int16_t>::min() &&
         rounded <= std::numeric_limits<std::int16_t>::max();
}

std::int16_t toPixelValue(float value) {
  const float rounded = roundHalfEven(value);
  // NaN would pass both range tests below, and casting it to an integer is undefined.
  if (std::isnan(rounded)) return 0;
  // Values beyond the 16-bit range stay at its ends rather than wrapping round.
  if (rounded < std::numeric_limits<std::int16_t>::min())
    return std::numeric_limits<std::int16_t>::min();
  if (rounded > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(rounded);
}

MapPosition placeToMapRoundHalfEven(const MapHeader& header, float lat, float lon) {
  return {roundHalfEven((header.originLon - lon) * header.pixelsPerDegree),
          roundHalfEven((header.originLat - lat) * header.pixelsPerDegree)};
}

MapPixel toMapPixel(const MapHeader& header, float lat, float lon) {
  const MapPosition position = placeToMapRoundHalfEven(header, lat, lon);
  return {toPixelValue(position.x), toPixelValue(position.y)};
}

// Inverse of placeToMapRoundHalfEven, apart from the rounding. pixelsPerDegree must not be 0. With
// origin longitude 90 and 60 pixels per degree, x = 60 gives longitude 89.
LatLon toLatLon(const MapHeader& header, int x, int y) {
  LatLon place;
  place.lon = header.originLon - static_cast<float>(x) / header.pixelsPerDegree;
  place.lat = header.originLat - static_cast<float>(y) / header.pixelsPerDegree;
  return place;
}

PointConversion conversionBetween(const MapHeader& from, const MapHeader& to) {
  PointConversion conversion;
  conversion.pixelsPerDegree = from.pixelsPerDegree;
  conversion.factor = to.pixelsPerDegree / from.pixelsPerDegree;
  conversion.shiftLon = from.originLon - to.originLon;
  conversion.shiftLat = from.originLat - to.originLat;
  return conversion;
}

// With an old origin longitude of 90, a new one of 91 and a scale going from 60 to 120, shiftLon
// is -1 and factor 2, so x = 10 becomes (10 + 60) x 2 = 140.
MapPosition convertPoint(const PointConversion& conversion, float x, float y) {
  return {(x - conversion.pixelsPerDegree * conversion.shiftLon) * conversion.factor,
          (y - conversion.pixelsPerDegree * conversion.shiftLat) * conversion.factor};
}

// Checks the store's bounds, not pointCount, so a zeroed slot past the end also counts as a
// marker.
bool isMarker(const MapDocument& document, int slot) {
  if (slot < 0 || slot > MaxPointSlots) return false;
  return document.x[slot] == 0;
}

// Counts afresh from slot 1 on each call, so the cost grows with `slot`; a slot below 1 gives 0.
int featureOf(const MapDocument& document, int slot) {
  if (slot > MaxPointSlots) slot = MaxPointSlots;
  int markers = 0;
  for (int n = 1; n <= slot; ++n)
    if (document.x[n] == 0) ++markers;
  return markers;
}

void clearDocument(MapDocument& document) {
  document.header = MapHeader{};
  document.x.fill(0);
  document.y.fill(0);
  for (std::string& name : document.featureNames) name.clear();
  for (std::string& text : document.labelText) text.clear();
  document.labelLat.fill(0);
  document.labelLon.fill(0);
  document.labelShowRange.fill(0);
  document.pointCount = 0;
  document.featureNameCount = 0;
  document.labelCount = 0;
}

// Slot 0 inserts at the front and pointCount appends. Feature names are not touched, so inserting
// x = 0 shifts the names of later markers.
bool insertSlotAfter(MapDocument& document, int slot, int x, int y) {
  if (document.pointCount >= MaxPointSlots || slot < 0 || slot > document.pointCount) return false;
  // Runs from the top down so that no slot is overwritten before it has been copied.
  for (int n = document.pointCount; n > slot; --n) {
    document.x[n + 1] = document.x[n];
    document.y[n + 1] = document.y[n];
  }
  document.x[slot + 1] = static_cast<std::int16_t>(x);
  document.y[slot + 1] = static_cast<std::int16_t>(y);
  ++document.pointCount;
  return true;
}

void deleteSlot(MapDocument& document, int slot) {
  if (slot < 1 || slot > document.pointCount) return;
  for (int n = slot; n < document.pointCount; ++n) {
    document.x[n] = document.x[n + 1];
    document.y[n] = document.y[n + 1];
  }
  // The vacated last slot is zeroed, as clearDocument leaves unused slots.
  document.x[document.pointCount] = 0;
  document.y[document.pointCount] = 0;
  --document.pointCount;
}

int addNewFeature(MapDocument& document, int colour, const std::string& name, int x, int y) {
  if (x == 0) return 0;  // X = 0 would make the point a marker
  // A document whose last slot is not a marker (an empty one, or a file that ended inside a
  // Feature) first gets an EndMarker, so no point is overwritten.
  const bool needsEndMarker = document.pointCount < 1 || document.x[document.pointCount] != 0;
  // Two slots are the point and the new EndMarker, as the old EndMarker becomes the FeatureStart;
  // the third is the missing EndMarker.
  const int slotsNeeded = needsEndMarker ? 3 : 2;
  if (document.pointCount + slotsNeeded > MaxPointSlots) return 0;
  if (document.featureNameCount + 1 > MaxFeatureNames) return 0;

  if (needsEndMarker) {
    ++document.pointCount;
    document.x[document.pointCount] = 0;
    document.y[document.pointCount] = 0;
    // The new EndMarker gets an (empty) end text when the list holds no name for it, so the new
    // Feature's name is not also taken as the end text.
    if (document.featureNameCount < featureOf(document, document.pointCount)) {
      // Two names are needed here, the empty end text and the new Feature's. On failure the added
      // marker is taken back by lowering pointCount.
      if (document.featureNameCount + 2 > MaxFeatureNames) {
        --document.pointCount;
        return 0;
      }
      document.featureNames[++document.featureNameCount].clear();
    }
  }
  const int startSlot = document.pointCount;
  // The new Feature is marker number `feature`; its name goes there and the names from there on
  // (normally just the end text) move up one entry.
  int feature = featureOf(document, startSlot);
  // When there are fewer names than markers, the name is appended directly after the last one,
  // leaving no gap in the list.
  if (feature > document.featureNameCount + 1) feature = document.featureNameCount + 1;
  for (int k = document.featureNameCount; k >= feature; --k)
    document.featureNames[k + 1] = document.featureNames[k];
  document.featureNames[feature] = name;
  ++document.featureNameCount;

  // X is already 0 in this slot, so writing the colour to Y is enough to make it a FeatureStart.
  document.y[startSlot] = static_cast<std::int16_t>(colour);
  document.x[startSlot + 1] = static_cast<std::int16_t>(x);
  document.y[startSlot + 1] = static_cast<std::int16_t>(y);
  document.x[startSlot + 2] = 0;
  document.y[startSlot + 2] = 0;
  document.pointCount = startSlot + 2;
  return startSlot + 1;
}

// The last test that holds wins, so the limits must stay in rising order: 100 passes the first two
// and gives LightRed, while exactly 64 is still Yellow.
int borderColour(float mapRange) {
  int colour = White;
  if (mapRange > 32) colour = Yellow;
  if (mapRange > 64) colour = LightRed;
  if (mapRange > 128) colour = LightCyan;
  if (mapRange > 256) colour = LightMagenta;
  return colour;
}
