#pragma once
// The CHANGE command line's header changes: the map's centre and range, and the conversion of
// every point to a new origin and scale.
#include "editor/core/editor.h"

void setMapCentre(Editor& editor);
void setMapRange(Editor& editor);
void convertOriginAndScale(Editor& editor);

// Whether every MapPoint (up to a marker of Y = -1, which ends the list) converts into the
// 16-bit range; nothing is changed.
bool conversionFits(const MapDocument& document, const PointConversion& conversion);
// Converts every MapPoint in place; a point whose new X is 0 gets X = 1 and `onZeroX` is told
// its Y as it was. Check conversionFits first.
void convertPoints(MapDocument& document, const PointConversion& conversion,
                   void (*onZeroX)(void* context, int oldY), void* context);

// "ZERO value of X!  Converted to 1," and the Y at the text cursor, with a line end.
void showZeroXNotice(Editor& editor, float y);
