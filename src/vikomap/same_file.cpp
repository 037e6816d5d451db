/*
 * Compares files by what stat reports after following links, and throws at the first input that is
 * also the output; an output that does not exist yet matches no input and passes.
 */
#include "vikomap/same_file.h"

#include <sys/stat.h>

#include "vikomap/failure.h"

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void refuseInputAsOutput(const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& inputs) {
  for (const std::filesystem::path& input : inputs)
    if (sameFile(output, input))
      fail(output.string() + " is the same file as the input " + input.string() +
           ": not written over");
}
