#pragma once
// The one map held in memory: header, point store, feature names and labels.
//
// Map pixels: X counts right (east) and Y down (south) from the MapOrigin, 1/pixelsPerDegree of
// a degree on both axes (no cosine here; only the screen applies it). Longitudes are degrees
// west positive. Slot kinds: X != 0 a MapPoint; X == 0 a marker (FeatureStart with the colour in
// Y, or the EndMarker in slot pointCount). The k-th marker slot owns featureNames[k].
#include <array>
#include <cstdint>
#include <string>

constexpr int HostPointLimit = 3000;
constexpr int HostLabelLimit = 199;
constexpr int MaxPointSlots = 6 * HostPointLimit;  // slots 1..18000 usable, slot 0 unused
constexpr int MaxFeatureNames = 1900;
constexpr int MaxLabels = 2 * HostLabelLimit;
constexpr int HeaderCommentCount = 7;

struct MapHeader {
  float originLat = 0;
  float originLon = 0;
  float pixelsPerDegree = 0;
  float mapCentreLat = 0;
  float mapCentreLon = 0;
  float mapRange = 0;
  float reserved = 0;
  std::array<std::string, HeaderCommentCount + 1> comments;  // [1..7] used
  std::string formatLine;
};

struct MapDocument {
  MapHeader header;
  std::array<std::int16_t, MaxPointSlots + 1> x{};
  std::array<std::int16_t, MaxPointSlots + 1> y{};
  std::array<std::string, MaxFeatureNames + 1> featureNames;  // [1..featureNameCount]
  std::array<std::string, MaxLabels + 1> labelText;           // [1..labelCount]
  std::array<float, MaxLabels + 1> labelLat{};
  std::array<float, MaxLabels + 1> labelLon{};
  std::array<float, MaxLabels + 1> labelShowRange{};
  int pointCount = 0;
  int featureNameCount = 0;
  int labelCount = 0;
};

struct MapPixel {
  std::int16_t x = 0;
  std::int16_t y = 0;
};
// A place in map pixels before it is cut to the 16-bit range of a MapPixel.
struct MapPosition {
  float x = 0;
  float y = 0;
};

struct LatLon {
  float lat = 0;
  float lon = 0;
};

// Rounds to the nearest whole number, halves to the even neighbour.
float roundHalfEven(float value);
// True when the value, rounded, lies within the 16-bit range of a map pixel.
bool fitsMapPixel(float value);
// The value rounded (halves to even) as a map pixel; beyond the 16-bit range it stays at the
// range's end instead of wrapping (test fitsMapPixel first where that matters).
std::int16_t toPixelValue(float value);
// Map pixels of a place, rounded (halves to even) but not cut to the 16-bit range.
MapPosition placeToMapRoundHalfEven(const MapHeader& header, float lat, float lon);
// Map pixels of a place (halves to even, as 16-bit integers); see the header comment.
MapPixel toMapPixel(const MapHeader& header, float lat, float lon);
LatLon toLatLon(const MapHeader& header, int x, int y);

// Taking points of one map into another's origin and scale, in 32-bit floats.
struct PointConversion {
  float pixelsPerDegree = 0;  // the scale the points are in now
  float factor = 1;           // new scale / old scale
  float shiftLon = 0;         // old origin - new origin, degrees
  float shiftLat = 0;
};
PointConversion conversionBetween(const MapHeader& from, const MapHeader& to);
// A point's new place before rounding: (value - scale x shift) x factor, the factor taken first
// (the order fixes the last bit, so every caller converts here).
MapPosition convertPoint(const PointConversion& conversion, float x, float y);

bool isMarker(const MapDocument& document, int slot);
// Count of marker slots from slot 1 up to and including `slot`.
int featureOf(const MapDocument& document, int slot);
// The empty document: no slots, names or labels.
void clearDocument(MapDocument& document);
// Inserts a slot after `slot` (later slots move up, pointCount + 1); false when the store is full.
bool insertSlotAfter(MapDocument& document, int slot, int x, int y);
// Deletes `slot` (later slots move down, pointCount - 1).
void deleteSlot(MapDocument& document, int slot);
// Turns the EndMarker into a FeatureStart of `colour` named `name` (inserted before the end
// text), adds the first point (x, y) and a new EndMarker. Returns the slot of the new point, or 0
// when a store is full (nothing changed).
int addNewFeature(MapDocument& document, int colour, const std::string& name, int x, int y);

// The colour a map's border is drawn in (the MAPLIST overlay, a rendered picture), by the map's
// range: white up to 32 miles, then yellow, light red above 64, light cyan above 128, light
// magenta above 256.
int borderColour(float mapRange);
