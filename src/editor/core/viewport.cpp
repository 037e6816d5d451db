// The Viewport's transforms between map pixels, degrees and screen pixels, and the commands
// that move the view.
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

#include "editor/core/prompts.h"

namespace {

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

ScreenPoint mapToScreen(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  return {(x - view.centreX) * view.horizontalScale + ScreenCentreX,
          (y - view.centreY) * view.verticalScale + ScreenCentreY};
}

ScreenPoint lonLatToScreen(const Editor& editor, float lon, float lat) {
  const Viewport& view = editor.view;
  return {(view.centreLon - lon) * view.screenPerDegree * view.lonFactor + ScreenCentreX,
          (view.centreLat - lat) * view.screenPerDegree + ScreenCentreY};
}

MapPixel screenToMap(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  // Adding one half before taking the floor rounds to the nearest map pixel.
  const float mapX = std::floor(view.centreX + (x - ScreenCentreX) / view.horizontalScale + 0.5f);
  const float mapY = std::floor(view.centreY + (y - ScreenCentreY) / view.verticalScale + 0.5f);
  return {saturatedPixel(mapX), saturatedPixel(mapY)};
}

LatLon mapPixelToDegrees(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  const float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  LatLon place;
  place.lon = view.centreLon - (x - view.centreX) / pixelsPerDegree;
  place.lat = view.centreLat - (y - view.centreY) / pixelsPerDegree;
  return place;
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

void drawLockFrame(Editor& editor, int colour) {
  Display& display = editor.platform.display;
  drawLine(display, 0, 0, 639, 349, colour, LineKind::box);
  drawLine(display, 3, 2, 636, 347, colour, LineKind::box);
  showStatusLine(editor, 43,
                 "*** EDIT IS LOCKED ON ***|    COMMANDS ARE:  ADD,  DELETE,  LOCKoff,  MOVE", 14);
}

void centreOnCursor(Editor& editor) {
  editor.view.centreLon = editor.cursor.cursorLon;
  editor.view.centreLat = editor.cursor.cursorLat;
  redrawMap(editor);
}

void cursorToCentre(Editor& editor) {
  editor.cursor.cursorLon = editor.view.centreLon;
  editor.cursor.cursorLat = editor.view.centreLat;
  redrawMap(editor);
}
