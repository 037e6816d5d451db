#pragma once
// Runs the converter in-process on a headless platform over DLG files written into a fresh
// directory, and reads back what it left: exit status, screen text, files.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/run.h"
#include "dlg_writer/dlg_writer.h"
#include "support/file_bytes.h"

namespace scenario {

// The lines of an 11-byte-record file without their CR LF.
inline std::vector<std::string> recordLines(const std::filesystem::path& path) {
  const std::string bytes = readFileBytes(path);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at + 11 <= bytes.size(); at += 11) {
    EXPECT_EQ(bytes.substr(at + 9, 2), "\r\n") << path << " record " << lines.size() + 1;
    lines.push_back(bytes.substr(at, 9));
  }
  EXPECT_EQ(bytes.size() % 11, 0u) << path;
  return lines;
}

struct Result {
  int status = -1;
  std::string screen;
  std::shared_ptr<Platform> platform;  // the display as the run left it
  std::filesystem::path directory;
  std::vector<std::string> lines(const std::string& name) const {
    return recordLines(directory / name);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(directory / name); }
};

// Run directories are removed when the test program ends, unless a test failed (then they stay
// for a look at what the converter wrote).
struct ScratchDirectories {
  std::vector<std::filesystem::path> paths;
  ~ScratchDirectories() {
    if (::testing::UnitTest::GetInstance()->Failed()) return;
    std::error_code error;
    for (const auto& path : paths) std::filesystem::remove_all(path, error);
  }
};
inline ScratchDirectories& scratchDirectories() {
  static ScratchDirectories directories;
  return directories;
}

// The run directory: the DLG files go into its "dlg" subdirectory, which "c:\dlg" names.
inline std::filesystem::path freshDirectory(const std::string& name) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() /
      ("vorlane_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory / "dlg");
  scratchDirectories().paths.push_back(directory);
  return directory;
}

inline void writeQuad(const std::filesystem::path& file, const DlgQuad& quad) {
  std::ofstream out(file, std::ios::binary);
  writeDlg(quad, out);
}

inline Result run(const std::filesystem::path& directory, const std::string& keys,
                  const std::function<void(Platform&)>& prepare = {}) {
  std::shared_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  if (prepare) prepare(*platform);
  platform->clock.fixed = true;
  platform->clock.fixedSeconds = 12 * 3600;
  std::string error;
  EXPECT_TRUE(loadKeyScript(*platform, keys, error)) << error;
  Result result;
  result.directory = directory;
  result.status = runProgram(*platform, [](Platform& p) {
    auto converter = std::make_unique<Converter>(p);
    runConverter(*converter);
  });
  result.screen = visibleText(platform->display);
  result.platform = platform;
  return result;
}

// A quad of the made-up area around Baltimore: 39.25 to 39.75 N, 77 to 76 W.
inline DlgQuad baltimoreQuad() {
  DlgQuad quad;
  quad.title = "TEST QUAD";
  quad.southLat = 39.25;
  quad.westLon = -77.0;
  quad.northLat = 39.75;
  quad.eastLon = -76.0;
  quad.nodeCount = 2;
  quad.areaCount = 1;
  return quad;
}

inline DlgLine line(std::vector<std::pair<int, int>> codes, std::vector<DlgPoint> points) {
  return DlgLine{std::move(codes), std::move(points)};
}

// The answers for one map named balt at 39 30 N, 76 30 W: path default, CD records, radius.
inline std::string singleMapKeys(const std::string& radius = "5", const std::string& name = "balt") {
  return "\nn" + name + "\n39,30\n76,30\n" + radius + "\n1";
}

}  // namespace scenario
