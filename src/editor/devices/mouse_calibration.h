#pragma once
#include "editor/core/editor.h"

// Alt-A while the poor-man's-mouse calibration counts down.
void mouseCalibrationStep(Editor& editor);
