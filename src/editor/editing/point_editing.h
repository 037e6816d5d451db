#pragma once
// Interactive edits of the point list: points at the cursor, Features begun, recoloured and
// killed. Every edit works at currentPoint / currentFeature and at the cursor's screen position.
#include <string_view>

#include "editor/core/editor.h"

// Map pixels of a screen position as adding and moving store them (halves to even). False, with
// a beep and a message at the text cursor, when the position is refused: X would be 0 (reserved
// for markers) or a value would leave the 16-bit range.
bool screenToStoredPixel(Editor& editor, float x, float y, MapPixel& pixel);

void addPointAfterCurrent(Editor& editor);
void movePointToCursor(Editor& editor);
void deleteCurrentPoint(Editor& editor);
// Removes `slot` from the point list; counts one change.
void removeSlot(Editor& editor, int slot);
// Removes entry `nameIndex` of the feature names; the end text moves down with the others.
void removeFeatureName(Editor& editor, int nameIndex);
// Turns the EndMarker into a FeatureStart of currentColour named `name`, makes the next slot the
// new Feature's first point `firstPoint` (its X must not be 0) and currentPoint, and adds a new
// EndMarker. The point is given here, not filled in later, so the list never holds an unfilled
// slot that would read as a marker. False, with beep(1) and nothing changed, when the point or
// name store is full or the point's X is 0.
bool beginFeature(Editor& editor, std::string_view name, MapPixel firstPoint);
// The colour question with its chips on row 43. Sets currentColour; returns true when the answer
// was rejected (outside 1 to 15), which leaves the rejected value in currentColour.
bool chooseColour(Editor& editor);
void newFeature(Editor& editor);
void hotkeyFeature(Editor& editor, int colour, std::string_view name);
void addReferenceMarker(Editor& editor);
void changeFeatureColour(Editor& editor);
void killFeature(Editor& editor);
