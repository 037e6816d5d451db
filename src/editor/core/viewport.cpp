// The Viewport's transforms between map pixels, degrees and screen pixels, and the scales a
// redraw derives from the view's centre and range.
//
// Units where they meet:
//   map pixels     X right (east), Y down (south) of the MapOrigin, 1 / pixelsPerDegree degree
//                  on both axes; no cosine.
//   degrees        longitude west positive, latitude north positive.
//   screen pixels  x 0..639 right, y 0..349 down; the view centre sits at (320, 175). One degree
//                  of latitude is screenPerDegree pixels high; one degree of longitude is
//                  lonFactor times as wide, the only place where the cosine of the latitude and
//                  the 4:3 pixel aspect are applied.
#include "editor/core/viewport.h"

#include <cmath>
#include <limits>

namespace {

// A name right-justified on its point (labels, MAPLIST names; 8-pixel cells) is printed only
// where all of it fits left of the point and within the rows of the page.
constexpr float CellWidth = 8;   // text cells of the map page, in pixels
constexpr float CellHeight = 8;
constexpr float LabelMargin = 8;
constexpr float LabelBottom = 344;
constexpr float LabelRight = 632;

constexpr float LonAspect = 1.371429f;     // 48/35: pixel aspect of 640 x 350 shown at 4:3
constexpr float SmallestViewPixels = 320;  // range never below 320 / pixelsPerDegree

// Keeps the range between 320 / pixelsPerDegree (reached by doubling) and 8192. A range that is
// not a positive number starts from the widest view, and the doubling stops at 8192, so bad
// headers can never keep the loop running.
void clampRange(Editor& editor) {
  float& range = editor.view.range;
  if (!(range > 0) || !std::isfinite(range)) range = MaxViewRange;
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  while (SmallestViewPixels / pixelsPerDegree > range && range < MaxViewRange) range *= 2;
  if (range > MaxViewRange) range = MaxViewRange;
}

// Horizontal screen pixels per vertical one for the same distance at a view centre's latitude.
float lonFactorAt(float centreLat) { return LonAspect * std::cos(centreLat / DegreesPerRadian); }

// A float map coordinate as a 16-bit value, saturated so that far-off screen positions stay
// representable instead of wrapping.
std::int16_t saturatedPixel(float value) {
  if (!(value > std::numeric_limits<std::int16_t>::min())) {
    return std::isnan(value) ? std::int16_t{0} : std::numeric_limits<std::int16_t>::min();
  }
  if (value > std::numeric_limits<std::int16_t>::max()) {
    return std::numeric_limits<std::int16_t>::max();
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

ScreenPoint lonLatToScreen(const Editor& editor, float lon, float lat) {
  const Viewport& view = editor.view;
  return {(view.centreLon - lon) * view.screenPerDegree * view.lonFactor + ScreenCentreX,
          (view.centreLat - lat) * view.screenPerDegree + ScreenCentreY};
}

MapPixel screenToMapRoundHalfUp(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  // Adding one half before taking the floor rounds to the nearest map pixel.
  const float mapX = std::floor(view.centreX + (x - ScreenCentreX) / view.horizontalScale + 0.5f);
  const float mapY = std::floor(view.centreY + (y - ScreenCentreY) / view.verticalScale + 0.5f);
  return {saturatedPixel(mapX), saturatedPixel(mapY)};
}

MapPosition screenToMapRoundHalfEven(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  return {roundHalfEven((x - ScreenCentreX) / view.horizontalScale + view.centreX),
          roundHalfEven((y - ScreenCentreY) / view.verticalScale + view.centreY)};
}

LatLon mapPixelToDegrees(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  LatLon place;
  place.lon = view.centreLon - (x - view.centreX) / pixelsPerDegree;
  place.lat = view.centreLat - (y - view.centreY) / pixelsPerDegree;
  return place;
}

bool screenToLonLat(const Editor& editor, float x, float y, LatLon& place) {
  const Viewport& view = editor.view;
  const float across = view.screenPerDegree * view.lonFactor;
  if (!(view.screenPerDegree > 0) || !(across > 0) || !std::isfinite(across)) return false;
  place.lon = view.centreLon - (x - ScreenCentreX) / across;
  place.lat = view.centreLat - (y - ScreenCentreY) / view.screenPerDegree;
  return true;
}

void centreViewToShow(Editor& editor, LatLon place, ScreenPoint at) {
  clampRange(editor);
  Viewport& view = editor.view;
  const float perDegree = ViewScale / view.range;
  view.centreLat = place.lat + (at.y - ScreenCentreY) / perDegree;
  const float across = perDegree * lonFactorAt(view.centreLat);
  view.centreLon = across > 0 ? place.lon + (at.x - ScreenCentreX) / across : place.lon;
}

void setViewForMap(Editor& editor) {
  const MapHeader& header = editor.document.header;
  // The largest power of two not above the map's range; a range that is not a positive number
  // gives the widest view, which the redraw's clamp keeps.
  if (header.mapRange > 0 && std::isfinite(header.mapRange)) {
    editor.view.range = std::exp2(std::floor(std::log2(header.mapRange)));
  } else {
    editor.view.range = MaxViewRange;
  }
  editor.view.centreLon = header.mapCentreLon;
  editor.view.centreLat = header.mapCentreLat;
  editor.cursor.cursorLon = header.mapCentreLon;
  editor.cursor.cursorLat = header.mapCentreLat;
}

bool viewHasScale(const Editor& editor) {
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  return pixelsPerDegree > 0 && std::isfinite(pixelsPerDegree);
}

void updateViewScales(Editor& editor) {
  clampRange(editor);
  Viewport& view = editor.view;
  view.screenPerDegree = ViewScale / view.range;
  view.lonFactor = lonFactorAt(view.centreLat);
  updateMapPixelScales(editor);
}

void updateMapPixelScales(Editor& editor) {
  Viewport& view = editor.view;
  const MapHeader& header = editor.document.header;
  view.verticalScale = ViewScale / (header.pixelsPerDegree * view.range);
  view.horizontalScale = view.verticalScale * view.lonFactor;
  view.centreX = (header.originLon - view.centreLon) * header.pixelsPerDegree;
  view.centreY = (header.originLat - view.centreLat) * header.pixelsPerDegree;
}

bool moveTextCursorLeftOf(Editor& editor, ScreenPoint at, std::size_t length) {
  const float characters = static_cast<float>(length);
  if (!(at.y > LabelMargin && at.y < LabelBottom && CellWidth * characters + LabelMargin < at.x &&
        at.x < LabelRight)) {
    return false;
  }
  moveTextCursor(editor.platform.display, static_cast<int>(roundHalfEven(at.y / CellHeight)),
                 static_cast<int>(roundHalfEven(at.x / CellWidth - characters)));
  return true;
}
