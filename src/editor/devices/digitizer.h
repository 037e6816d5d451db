#pragma once
#include "editor/core/editor.h"

// Waits for the next tablet line, places the cursor at the pen position and returns the button
// code of the line.
int readDigitizerPoint(Editor& editor);
