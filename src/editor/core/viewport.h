#pragma once
// Map pixels, degrees and screen pixels through the Viewport, and the view's derived scales.
#include "editor/core/editor.h"

// The widest view; the redraw clamps the range to it.
constexpr float MaxViewRange = 8192;
// Screen pixels per degree of latitude times the range.
constexpr float ViewScale = 10000;
// Degrees in a radian, rounded as the view's cosines take it (the output depends on it).
constexpr float DegreesPerRadian = 57.296f;

struct ScreenPoint {
  float x = 0;
  float y = 0;
};

// Inline: a full redraw takes it for every slot of the map.
inline ScreenPoint mapToScreen(const Editor& editor, float x, float y) {
  const Viewport& view = editor.view;
  return {(x - view.centreX) * view.horizontalScale + ScreenCentreX,
          (y - view.centreY) * view.verticalScale + ScreenCentreY};
}
ScreenPoint lonLatToScreen(const Editor& editor, float lon, float lat);
// Screen to map pixels, two roundings: the readout and the search round halves up (and stay
// within the 16-bit range); a point about to be stored rounds halves to even, as every stored
// value does, and is left unclamped (NaN for a view never drawn) so the caller can refuse it.
MapPixel screenToMapRoundHalfUp(const Editor& editor, float x, float y);
MapPosition screenToMapRoundHalfEven(const Editor& editor, float x, float y);
LatLon mapPixelToDegrees(const Editor& editor, float x, float y);
// The place shown at screen point (x, y) of the picture on the screen; false, `place` untouched,
// while the view has no usable scale.
bool screenToLonLat(const Editor& editor, float x, float y, LatLon& place);
// Centres the view so that `place` is shown at screen point `at` once redrawn: with the range
// clamped as the redraw clamps it, and the cosine of the new centre's latitude.
void centreViewToShow(Editor& editor, LatLon place, ScreenPoint at);
// The view a freshly loaded or created map gets: range from mapRange, centre and cursor on the
// map centre.
void setViewForMap(Editor& editor);
// Only a positive, finite scale gives map pixels a place on the screen.
bool viewHasScale(const Editor& editor);
// Clamps the range, then derives the screen scales and the centre in map pixels from the view's
// centre and range (what a full redraw does before it draws).
void updateViewScales(Editor& editor);
// The last step of updateViewScales alone: the scales and centre in map pixels for the map's
// present origin and scale, from the view's range and lonFactor as they stand. For a load that
// gives the map a new origin and scale under the picture already on the screen.
void updateMapPixelScales(Editor& editor);
// Puts the text cursor where `length` characters end just left of the screen point, as names
// right-justified on a point are printed; false, the cursor left alone, when such a text would
// not lie inside the text area of the map page.
bool moveTextCursorLeftOf(Editor& editor, ScreenPoint at, std::size_t length);
