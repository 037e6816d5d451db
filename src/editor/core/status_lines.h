#pragma once
// The text rows of the map page and the point inspector.
#include "editor/core/editor.h"

void showCursorReadout(Editor& editor);
void showPointInspector(Editor& editor);
void stepCurrentPoint(Editor& editor);
void showStatusFlags(Editor& editor);
void showMapStatus(Editor& editor);
void goToCurrentPoint(Editor& editor);
void nextFeature(Editor& editor);
void previousFeature(Editor& editor);
int featureStart(Editor& editor);
void searchNearestPoint(Editor& editor);
