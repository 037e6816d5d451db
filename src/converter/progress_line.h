#pragma once
// The progress line on row 1 while the DLG files are read.
#include <string>

#include "converter/converter.h"

// The progress line on row 1 is drawn lazily: each new text replaces the one waiting, and the
// waiting one is drawn before anything else touches the screen. The screen ends up the same as if
// every text had been drawn.
void showProgress(Converter& converter, std::string text);
void flushProgress(Converter& converter);
