#pragma once
// How a run ends early: the report when a map finds no data, and the failure report, the one
// trap for every error of the run.
#include "converter/converter.h"

// Ends the program with `status`. With a window open the last screen stays until a key.
[[noreturn]] void endProgram(Converter& converter, int status);
// No Segment for the current map: tells the user and shows the corners of the last file.
[[noreturn]] void reportNoData(Converter& converter);
// The DLG file being read ends inside a line element, before the records its line record
// announces: says so, naming it, and ends the run as a read error does.
[[noreturn]] void reportFileEndsEarly(Converter& converter);
// The error trap: names the entered values and the position in the data, then ends the run.
[[noreturn]] void reportFailure(Converter& converter, int errorNumber);
