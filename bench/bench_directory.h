#pragma once
// The scratch folder of one run of a benchmark program: named after the program and the process,
// made when first asked for; the program removes it when it ends.
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path makeBenchDirectory(const std::string& program) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (program + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(path);
  return path;
}
