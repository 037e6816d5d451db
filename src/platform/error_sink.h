#pragma once
// Where the file and device services send their error numbers: the program's error trap.
#include <functional>

struct ErrorSink {
  // Receives every error number. It may return (the failing operation then returns its failure
  // value) or throw to abandon the running command.
  std::function<void(int)> handler;
  int lastError = 0;  // the last number reported, for callers without a handler
};

// Records the number in lastError, then hands it to the handler (when one is installed).
void reportError(ErrorSink& sink, int number);
