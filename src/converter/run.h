#pragma once
// The converter's run as a one-way pipeline: the answers (asked, or given), the grid of maps, then
// per map: scan the DLG files (extracting Segments) -> chain -> thin -> write.
#include "converter/converter.h"

// The program: questions, then the maps one after the other. Installs the failure report as the
// platform's error handler for the run.
void runConverter(Converter& converter);
// Builds map k (1-based) of the planned grid.
void makeOneMap(Converter& converter, int k);
// The maps of the run from its answers: every map of the grid, one after the other.
void makeMaps(Converter& converter);
// Lets the display hold the run's drawing back until it is looked at (see Display::holdDrawing).
void holdConverterDrawing(Platform& platform);
