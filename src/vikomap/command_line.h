#pragma once
// vikomap's command line: the subcommands info, export, import, render, maplist and dlg, parsed
// with CLI11.
#include <ostream>

// Runs one command line; reports go to `out`, the one-line error of a failure to `err`.
// A `-` output writes to `out`, and the closing line then goes to `err`. Returns the exit
// status: 0 done, 1 a failure, 2 a command line that does not parse.
int runVikomap(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
