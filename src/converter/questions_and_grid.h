#pragma once
// The run's questions, the detail level, the map box, the grid of map centres and the names.
#include <string>
#include <vector>

#include "converter/converter.h"

// Which radius warning the detail question shows before going on.
enum class RadiusWarning { none, tooLarge, tooSmall };
RadiusWarning radiusWarningFor(float entryRadius, int detailPrefix);
// The detail level for a radius and its prefix, limited to 209 ... 211.
int detailLevelFor(float entryRadius, int detailPrefix);
// +1 when the text begins with "+", -1 when it begins with "-", else 0 (a blank first: 0).
int detailPrefixOf(const std::string& radiusText);
// A radius whose header numbers fit their 8 columns for every map of a grid around the centre
// (refused otherwise: below .1 nautical mile the pixels per degree outgrow them, as does a map
// radius of 1000 or more, and near the pole the origin's longitude).
bool radiusFitsMapFile(float entryRadius, float centreLat, float centreLon);


// Asks everything, lists the DLG files, computes the box and the grid; ends on the graphics
// screen.
void askRunQuestions(Converter& converter);
void chooseDetailLevel(Converter& converter);
void chooseMapGrid(Converter& converter);
// The maps of the chosen grid around the entered centre (the result name cut for 4 or 9).
void planMapGrid(Converter& converter);
