#pragma once
// The progress line on row 1 while the DLG files are read.
#include <string_view>

#include "converter/converter.h"

// The progress line on row 1 is drawn lazily: each new text replaces the one waiting, and the
// waiting one is drawn before anything else touches the screen. The screen ends up the same as if
// every text had been drawn. The text is converter.progress's head, the record's first six
// characters and its tail, as they are when the text is shown; it is put together only when drawn.
void showProgress(Converter& converter, std::string_view recordStart);
void flushProgress(Converter& converter);
