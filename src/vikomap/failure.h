#pragma once
// vikomap's one failure: a line for the user. Thrown where the problem is found and caught only
// by runVikomap, which prints it on standard error and ends with exit status 1.
#include <algorithm>
#include <string>

struct VikomapFailure {
  std::string message;
};

// A text quoted in the message (an option as typed, a file name) may hold line ends; they become
// blanks, so that the message stays one line.
[[noreturn]] inline void fail(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::replace(message.begin(), message.end(), '\r', ' ');
  throw VikomapFailure{std::move(message)};
}
