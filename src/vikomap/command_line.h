#pragma once
// vikomap's command line: the subcommands info, export, import, render, maplist and dlg, parsed
// with CLI11.
#include <ostream>

#include "vikomap/whole_files.h"

// What one run is given besides its command line: reports go to `out`, the one-line error of a
// failure to `err` (a `-` output writes to `out`, and the closing line then goes to `err`);
// `publishStep` as for StagingDirectory, for every file the run puts in place.
struct VikomapContext {
  std::ostream& out;
  std::ostream& err;
  PublishStep publishStep = nullptr;
};

// Runs one command line. Returns the exit status: 0 done, 1 a failure, 2 a command line that
// does not parse.
int runVikomap(int argc, const char* const* argv, const VikomapContext& context);
