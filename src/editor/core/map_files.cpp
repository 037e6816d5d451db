// Placeholder definitions; replaced by the real ones.
#include "editor/core/map_files.h"
#include <type_traits>

void loadMap(Editor&) {}
void saveMap(Editor&) {}
void listMapFiles(Editor&) {}
void listTrackFiles(Editor&) {}
