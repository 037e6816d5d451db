#pragma once
#include "editor/core/editor.h"

void pickLabelAtCursor(Editor& editor);
void addLabel(Editor& editor);
void killLabel(Editor& editor);
void moveLabel(Editor& editor);
void setLabelRange(Editor& editor);
