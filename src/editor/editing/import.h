#pragma once
// TASKS Import, TASKS Overlay and LABELS Import: Features and labels of another map file,
// converted from its origin and scale to this map's, brought in or only drawn.
#include <string_view>

#include "editor/core/editor.h"

enum class ImportMode {
  importFeatures,   // fitting Features of the chosen colour are added and drawn; labels added
  overlayFeatures,  // fitting Features of the chosen colour are only drawn; labels not used
  importLabels,     // every fitting Feature is only drawn; labels added
};

// The whole command: file and colour questions, then the reading of the file.
void importFromMap(Editor& editor, ImportMode mode);

// What reading the other map's bytes found.
struct ImportOutcome {
  bool compressed = false;   // refused: COMPRESSED encoding
  bool notAMap = false;      // refused: no usable scale in the header
  bool storeFull = false;    // stopped where a store filled up
  bool endedInFeature = false;  // the file ended inside a Feature
  bool damagedLine = false;  // read up to a line longer than any map line
  int featuresAdded = 0;
  int labelsAdded = 0;
};
// Reads the other map's bytes as the import does (drawing on the map page as it goes), with
// `colour` the colour wanted or 0 for all. The text questions are not asked here.
ImportOutcome importMapBytes(Editor& editor, std::string_view bytes, ImportMode mode,
                             bool allColours, float colour);
