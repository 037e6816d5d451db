// Placeholder definitions; replaced by the real ones.
#include "editor/core/new_map.h"
#include <type_traits>

void setUpNewMap(Editor&) {}
void fillNewHeader(Editor&, float, float, float) {}
void askBoxPpd(Editor&) {}
void drawPurpleBox(Editor&) {}
