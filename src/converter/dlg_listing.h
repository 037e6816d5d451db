#pragma once
// The DLG files of a run: the ordinary files of the DLG directory, shown as they are listed.
#include "converter/converter.h"

// The DLG file names of `dlgPath`: ordinary files in listing order, at most 92.
void listDlgFiles(Converter& converter);
