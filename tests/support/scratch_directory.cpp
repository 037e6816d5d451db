/*
 * Claims a directory by creating it: create_directory returns false for a directory that is
 * already there, and the loop then tries the next number. The process id keeps parallel test
 * programs apart, the atomic counter the threads within one.
 */
#include "support/scratch_directory.h"

#include <atomic>
#include <string>

#include <unistd.h>

std::filesystem::path freshScratchDirectory() {
  static std::atomic<int> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path candidate =
        base / ("veldor_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

ScratchDirectory::ScratchDirectory() : directory(freshScratchDirectory()) {}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

// Throws when the sample is missing or when the target name is already taken, since copy_file does
// not overwrite by default.
void ScratchDirectory::copySample(const char* name, const char* as) const {
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / name, directory / as);
}
