#pragma once
// One vikomap command line run in-process, with what it printed; the files of a directory; and a
// map file read back.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "vikomap/command_line.h"

struct VikomapRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `publishStep` as for StagingDirectory.
inline VikomapRun runCommand(std::vector<std::string> arguments,
                             PublishStep publishStep = nullptr) {
  arguments.insert(arguments.begin(), "vikomap");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  VikomapRun run;
  run.status = runVikomap(static_cast<int>(argv.size()), argv.data(), {out, err, publishStep});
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

// The map file at `path` decoded, expecting no problem; large, so on the heap.
inline std::unique_ptr<MapDocument> readMap(const std::filesystem::path& path) {
  auto document = std::make_unique<MapDocument>();
  const MapDecodeResult result = decodeMap(readFileBytes(path), *document);
  EXPECT_EQ(result.problem, "") << path;
  return document;
}

inline std::filesystem::path samplePath(const char* name) {
  return std::filesystem::path(SAMPLES_DIR) / name;
}

// The arguments with each placeholder word replaced by its value.
inline std::vector<std::string> substituted(std::vector<std::string> arguments,
                                            const std::map<std::string, std::string>& values) {
  for (std::string& argument : arguments) {
    const auto value = values.find(argument);
    if (value != values.end()) argument = value->second;
  }
  return arguments;
}

// A refused command line: exit status `status` (1 a failure, 2 a command line that does not
// parse), one line on standard error that holds `error`, nothing on standard output and nothing
// left in `directory`.
inline void expectRefusal(const std::vector<std::string>& arguments, const std::string& error,
                          const std::filesystem::path& directory, int status = 1) {
  const VikomapRun run = runCommand(arguments);
  EXPECT_EQ(run.status, status);
  EXPECT_THAT(run.err, ::testing::HasSubstr(error));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(directoryNames(directory).empty());
}
