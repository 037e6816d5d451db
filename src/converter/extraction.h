#pragma once
// From a kept DLG line to Segments in "temp": classification by attribute codes, clipping to the
// map box, map pixels, run labels, stream halving and the south-to-north reversal.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "map/fixed_width_lines.h"
#include "map/map_document.h"

// Decides from the first three code pairs of a line's first attribute record.
LineClass classifyLine(int detailLevel, std::string_view attributeRecord);

// The label of a run: "st" and "rd" tags get the last three characters of the counter's number
// text with its leading blank ('st 1', 'rd 12', "rd123", 'rd234'); other tags stay as they are.
std::string runLabel(const std::string& tag, int counter);

// Where a DLG point falls in the current map.
struct BoxPlace {
  bool inside = false;  // within the map box
  bool fits = false;    // and its pixel fits the 4-column fields of the map file
  MapPixel pixel;       // when it fits
};
// std::floor without the library call it is on processors without a rounding instruction: a
// float of 2^23 or more is whole already, and below that the truncation is exact.
inline float floorOf(float value) {
  if (!(std::fabs(value) < 8388608.0f)) return std::floor(value);
  const float truncated = static_cast<float>(static_cast<std::int32_t>(value));
  return truncated > value ? truncated - 1.0f : truncated;
}

// A DLG point (UTM metres) as a map pixel of the current map, or outside the box. Inline, for
// the extraction loop: called out of line, its result went through memory piece by piece and
// was read back whole, which stalls.
inline BoxPlace mapPixelFor(const MapBox& box, const UtmFrame& frame, double easting,
                            double northing) {
  const float dx = static_cast<float>(easting - frame.centreEasting);
  const float dy = static_cast<float>(northing - frame.centreNorthing);
  const float e = dx * frame.convergenceCos + dy * frame.convergenceSin;
  const float n = dy * frame.convergenceCos - dx * frame.convergenceSin;
  BoxPlace place;
  if (n < -box.halfHeightMetres || n > box.halfHeightMetres || e < -box.halfWidthMetres ||
      e > box.halfWidthMetres)
    return place;
  place.inside = true;
  const float x = floorOf((e + box.halfWidthMetres) * box.degreesLonPerMetre *
                              box.pixelsPerDegree + 0.5f);
  const float y = floorOf((box.halfHeightMetres - n) * box.degreesLatPerMetre *
                              box.pixelsPerDegree + 0.5f);
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  place.fits = pointFits(px, py);
  if (place.fits) place.pixel = {static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)};
  return place;
}

// Most points of a large file lie far from the box. A point written in whole hundredths of a
// metre is first placed roughly, without the exact division: one outside the box by more than a
// metre is outside exactly as well, and is passed over without its exact reading.
bool plainlyOutsideBox(const MapBox& box, const UtmFrame& frame, std::uint64_t eastingHundredths,
                       std::uint64_t northingHundredths);

// Easting and northing bounds, in hundredths of a metre, that hold the whole box with room to
// spare: a point beyond them is plainly outside the box too, found with two comparisons each.
struct RoughBounds {
  std::uint64_t minEasting = 0;
  std::uint64_t maxEasting = UINT64_MAX;
  std::uint64_t minNorthing = 0;
  std::uint64_t maxNorthing = UINT64_MAX;
  // The same in whole metres as the keys of six-digit eastings and seven-digit northings
  // (metresKey), a metre wider.
  std::uint64_t minEastingKey = 0;
  std::uint64_t maxEastingKey = UINT64_MAX;
  std::uint64_t minNorthingKey = 0;
  std::uint64_t maxNorthingKey = UINT64_MAX;
  // Bounds well within the box (empty when there are none), where the rough tests are not made:
  // they would pass nearly every point there, and the exact placing decides in any case.
  std::uint64_t innerMinEasting = UINT64_MAX;
  std::uint64_t innerMaxEasting = 0;
  std::uint64_t innerMinNorthing = UINT64_MAX;
  std::uint64_t innerMaxNorthing = 0;
};
RoughBounds roughBoundsFor(const MapBox& box, const UtmFrame& frame);
// Whether a metres key (0: the field is not in the key form) lies plainly beyond its bounds.
inline bool keyBeyond(std::uint64_t key, std::uint64_t lowKey, std::uint64_t highKey) {
  return key != 0 && (key < lowKey || key > highKey);
}
inline bool eastingBeyondRoughBounds(const RoughBounds& bounds, std::uint64_t eastingHundredths) {
  return eastingHundredths < bounds.minEasting || eastingHundredths > bounds.maxEasting;
}
inline bool beyondRoughBounds(const RoughBounds& bounds, std::uint64_t eastingHundredths,
                              std::uint64_t northingHundredths) {
  return eastingBeyondRoughBounds(bounds, eastingHundredths) ||
         northingHundredths < bounds.minNorthing || northingHundredths > bounds.maxNorthing;
}

// The order (0-based run indexes) in which a run of `length` points is written: from its last
// point back when it ends further north, every second point from the start and then the far end
// for streams.
std::vector<int> segmentPointOrder(const RunBuffer& run, bool stream);
// The same into `order`, whose room is kept from run to run.
void segmentPointOrder(const RunBuffer& run, bool stream, std::vector<int>& order);

// Reads the coordinate records of a kept line and writes each inside run of two or more points as
// a Segment of its own.
// `bounds` are roughBoundsFor the current map box and frame.
void extractLine(Converter& converter, long firstRecord, long recordCount,
                 const LineClass& lineClass, const RoughBounds& bounds);

// For a grid of maps: reads the coordinate records of a kept line once into `held`, in the form
// that decides each pair's place in any map's box.
void holdLine(Converter& converter, HeldDlgFile& held, long firstRecord, long recordCount,
              const LineClass& lineClass);
// extractLine for the current map from a line held by holdLine: the same Segments, drawing and
// counters.
void extractHeldLine(Converter& converter, const HeldDlgFile& held, const HeldLine& line,
                     const RoughBounds& bounds);
