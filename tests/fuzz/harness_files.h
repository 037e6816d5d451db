#pragma once
// What the harnesses that run through the file layer share: a directory of their own (in memory
// where the host has /dev/shm), files of the input's bytes in it, and key-script answers.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace fuzz {

inline std::filesystem::path makeScratchDirectory(const char* prefix) {
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / (std::string(prefix) + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The key script starts again from its first key.
inline void giveKeys(Platform& platform, std::string_view keys) {
  std::string error;
  if (!loadKeyScript(platform, keys, error)) {
    std::fprintf(stderr, "harness: bad answers: %s\n", error.c_str());
    std::abort();
  }
}

}  // namespace fuzz
