/*
 * Changes the map header's centre, range, origin and scale, and rewrites the stored points when
 * origin or scale change. convertOriginAndScale builds one conversion from the old and the new
 * header, tries it on the points with conversionFits, and only then lets convertPoints overwrite
 * them. The header takes the new values last, so a refusal or a "no" leaves both points and header
 * as they were.
 */
#include "editor/editing/conversion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "map/number_text.h"

namespace {

// Counts as the end only in a slot whose X is 0; a real point may have a Y of -1.
constexpr int EndOfListY = -1;  // the EndMarker of a converter's map

// The conversion is refused (nothing changed) with a warning on row 41.
void refuseConversion(Editor& editor, const char* text) {
  beep(editor, AttentionBeep);
  // Kept for the main loop, which shows the notice again after the command.
  editor.state.turn.notice = text;
  showStatusLine(editor, AnswerRow, text, LightRed);
}

}  // namespace

bool conversionFits(const MapDocument& document, const PointConversion& conversion) {
  // Slots count from 1, and the limit keeps a pointCount beyond the store from running past it.
  const int last = std::min(document.pointCount, MaxPointSlots);
  for (int slot = 1; slot <= last; ++slot) {
    // X = 0 marks a slot that is no point. Its Y holds a Feature's colour or an end mark, not a
    // position, so it must not be converted.
    if (document.x[slot] == 0) {
      if (document.y[slot] == EndOfListY) break;
      continue;
    }
    const MapPosition converted = convertPoint(conversion, document.x[slot], document.y[slot]);
    if (!fitsMapPixel(converted.x) || !fitsMapPixel(converted.y)) return false;
  }
  return true;
}

void convertPoints(MapDocument& document, const PointConversion& conversion,
                   void (*onZeroX)(void* context, int oldY), void* context) {
  // Visits the same slots as conversionFits; the two loops must stay in step, or a value that was
  // never checked would be forced into 16 bits.
  const int last = std::min(document.pointCount, MaxPointSlots);
  for (int slot = 1; slot <= last; ++slot) {
    if (document.x[slot] == 0) {
      if (document.y[slot] == EndOfListY) break;
      continue;
    }
    // Kept because the slot's Y is overwritten before onZeroX is told the old one.
    const int oldY = document.y[slot];
    const MapPosition converted = convertPoint(conversion, document.x[slot], oldY);
    std::int16_t x = toPixelValue(converted.x);
    document.y[slot] = toPixelValue(converted.y);
    // Tested on the 16-bit value, since a small fraction such as 0.2 also ends up as 0.
    if (x == 0) {
      // X = 0 would make the point a marker.
      x = 1;
      if (onZeroX) onZeroX(context, oldY);
    }
    document.x[slot] = x;
  }
}

void showZeroXNotice(Editor& editor, float y) {
  printMessageLine(editor, "ZERO value of X!  Converted to 1," + signedNumberText(y) + " ");
}

void setMapCentre(Editor& editor) {
  MapHeader& header = editor.document.header;
  header.mapCentreLat = editor.cursor.cursorLat;
  header.mapCentreLon = editor.cursor.cursorLon;
  editor.state.modifiedCount += 1;
  centreOnCursor(editor);
}

void setMapRange(Editor& editor) {
  const std::string answer = askLine(editor, "Enter map range");
  const float range = static_cast<float>(readNumber(answer));
  // An answer that reads as 0 keeps the old range.
  if (range != 0) editor.document.header.mapRange = range;
  editor.state.modifiedCount += 1;
  cursorToCentre(editor);
}

void convertOriginAndScale(Editor& editor) {
  MapDocument& document = editor.document;
  MapHeader& header = document.header;
  EditorState& state = editor.state;
  const std::string scaleAnswer = askLine(
      editor, "Enter desired SCALE in pixels-per-deg (" + signedNumberText(header.pixelsPerDegree) +
                  ")");
  float scale = header.pixelsPerDegree;
  // An empty answer keeps the present scale, so the origin can be moved alone.
  if (!scaleAnswer.empty()) scale = static_cast<float>(readNumber(scaleAnswer));
  // No map can use a scale of 0 or below: every point would collapse or mirror.
  if (!(scale > 0) || !std::isfinite(scale)) {
    refuseConversion(editor, "SCALE MUST BE ABOVE 0.  Nothing converted.");
    return;
  }
  state.modifiedCount += document.pointCount;
  float lat = header.originLat;
  float lon = header.originLon;
  askDegrees(editor, "Enter New Latitude of origin ", lat);
  askDegrees(editor, "Enter New Longitude of origin ", lon);
  // A copy, so that the old and the new header exist side by side for conversionBetween and the
  // real one stays untouched until the points are done.
  MapHeader converted = header;
  converted.originLat = lat;
  converted.originLon = lon;
  converted.pixelsPerDegree = scale;
  const PointConversion conversion = conversionBetween(header, converted);
  const std::string sure =
      askLine(editor, "This will convert all points...  Are you sure (Y/N) [Y]");
  // Empty means yes; any answer other than "Y" stops here.
  if (!sure.empty() && sure != "Y") return;
  // Checked before any point changes, so a map is never left half converted.
  if (!conversionFits(document, conversion)) {
    refuseConversion(editor, "POINTS WOULD GO OUT OF RANGE.  Nothing converted.");
    return;
  }
  showStatusLine(editor, AnswerRow, "Now processing map points.", White);
  convertPoints(
      document, conversion,
      [](void* context, int oldY) {
        showZeroXNotice(*static_cast<Editor*>(context), static_cast<float>(oldY));
      },
      &editor);
  showStatusLine(editor, AnswerRow, "CONVERSION SUCCESSFUL.", Black);
  // Stored points are pixels relative to this origin and scale, so these three values must change
  // together with the points.
  header.originLat = lat;
  header.originLon = lon;
  header.pixelsPerDegree = scale;
  // Returns to the map screen with redrawing on and the display unfrozen before the cursor is
  // centred under the new header.
  state.screen.screenMode = ScreenMode::map;
  state.settings.redrawOn = true;
  state.screen.displayFrozen = false;
  cursorToCentre(editor);
}
