// Placeholder definitions; replaced by the real ones.
#include "map/map_document.h"
#include <type_traits>

float roundHalfEven(float) { return 0; }
MapPixel toMapPixel(const MapHeader&, float, float) { return {}; }
LatLon toLatLon(const MapHeader&, int, int) { return {}; }
MapPixel convertPoint(const MapHeader&, const MapHeader&, int, int) { return {}; }
bool isMarker(const MapDocument&, int) { return false; }
int featureOf(const MapDocument&, int) { return 0; }
void clearDocument(MapDocument&) {}
bool insertSlotAfter(MapDocument&, int, int, int) { return false; }
void deleteSlot(MapDocument&, int) {}
int addNewFeature(MapDocument&, int, const std::string&, int, int) { return 0; }
