#pragma once
// vikomap's one failure: a line for the user. Thrown where the problem is found and caught only
// by runVikomap, which prints it on standard error and ends with exit status 1.
#include <string>

struct VikomapFailure {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) { throw VikomapFailure{std::move(message)}; }
