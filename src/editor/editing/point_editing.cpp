// Placeholder definitions; replaced by the real ones.
#include "editor/editing/point_editing.h"
#include <type_traits>

void addPointAfterCurrent(Editor&) {}
void movePointToCursor(Editor&) {}
void deleteCurrentPoint(Editor&) {}
void removeSlot(Editor&, int) {}
void removeFeatureName(Editor&, int) {}
void beginFeature(Editor&) {}
int chooseColour(Editor&) { return 0; }
void newFeature(Editor&) {}
void hotkeyFeature(Editor&, int, std::string_view) {}
void addReferenceMarker(Editor&) {}
void changeFeatureColour(Editor&) {}
void killFeature(Editor&) {}
