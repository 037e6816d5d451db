#pragma once
// One vikomap command line run in-process, with what it printed; and the files of a directory.
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vikomap/command_line.h"

struct VikomapRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline VikomapRun runCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "vikomap");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  VikomapRun run;
  run.status = runVikomap(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Names of everything in a directory, hidden files included.
inline std::set<std::string> directoryNames(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

inline std::filesystem::path samplePath(const char* name) {
  return std::filesystem::path(SAMPLES_DIR) / name;
}
