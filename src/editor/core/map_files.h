#pragma once
#include "editor/core/editor.h"

// The load question and the loading of a map (or a new map, or the end of the program).
void loadMap(Editor& editor);
// The save question and the writing of the map.
void saveMap(Editor& editor);
void listMapFiles(Editor& editor);
void listTrackFiles(Editor& editor);
