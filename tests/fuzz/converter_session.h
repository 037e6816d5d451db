#pragma once
// What the converter harnesses share: a headless platform over a directory of their own, whose
// "dlg" folder holds the one DLG file under test, and the answers for one small map (radius 5 nm
// at 39 30 N, 76 30 W, named fz).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "converter/converter.h"
#include "platform/platform.h"

namespace fuzz {

inline std::filesystem::path makeRunDirectory() {
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / "vorlane_fuzz_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  std::filesystem::create_directories(std::filesystem::path(pattern) / "dlg");
  return pattern;
}

// A DLG file of 82-byte records ends its first record with CR LF; anything else is read as
// unblocked, as the user would answer for such files.
inline bool looksBlocked(std::string_view bytes) {
  return bytes.size() >= 82 && bytes.substr(80, 2) == "\r\n";
}

inline std::string oneMapAnswers(bool blocked) {
  return std::string("\n") + (blocked ? "n" : "y") + "fz\n39,30\n76,30\n5\n1";
}

struct ConverterSession {
  std::filesystem::path directory = makeRunDirectory();
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  ConverterSession() {
    platform->clock.fixed = true;
    platform->clock.fixedSeconds = 12 * 3600;
    writeDlg("");
  }
  ~ConverterSession() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  void writeDlg(std::string_view bytes) const {
    std::ofstream out(directory / "dlg" / "Q.DLG", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The key script starts again from its first key.
  void answer(std::string_view keys) const {
    std::string error;
    if (!loadKeyScript(*platform, keys, error)) {
      std::fprintf(stderr, "converter harness: bad answers: %s\n", error.c_str());
      std::abort();
    }
  }
  void removeOutputs() const {
    std::error_code ignored;
    for (const char* name : {"fz.map", "fz.dat", "temp"})
      std::filesystem::remove(directory / name, ignored);
  }
};

}  // namespace fuzz
