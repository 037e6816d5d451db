#pragma once
// The map reader for the converter harnesses, behind its own header: the converter's names and
// the map document's cannot meet in one file.
#include <string_view>

// True when the bytes read as a whole map (no problem reported); `slots` receives its slot count.
bool readsAsWholeMap(std::string_view bytes, int& slots);
