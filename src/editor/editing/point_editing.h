#pragma once
#include <string_view>

#include "editor/core/editor.h"

void addPointAfterCurrent(Editor& editor);
void movePointToCursor(Editor& editor);
void deleteCurrentPoint(Editor& editor);
void removeSlot(Editor& editor, int slot);
void removeFeatureName(Editor& editor, int nameIndex);
void beginFeature(Editor& editor);
int chooseColour(Editor& editor);
void newFeature(Editor& editor);
void hotkeyFeature(Editor& editor, int colour, std::string_view name);
void addReferenceMarker(Editor& editor);
void changeFeatureColour(Editor& editor);
void killFeature(Editor& editor);
