#pragma once
// The 16 palette colours of the map files by number and by name.
#include <string>
#include <string_view>

constexpr int PaletteColours = 16;

// "light grey" for 7; numbers outside 0..15 give "".
std::string colourName(int colour);
// A colour given as a number 0..15 or as a name ("light red", "lightred", "LIGHT_RED"):
// false when it is neither.
bool colourFromText(std::string_view text, int& colour);
