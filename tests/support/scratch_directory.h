#pragma once
// Fresh directories under the host's temporary directory, one per test or run.
#include <filesystem>

// A directory made for the caller alone (named after this process and a counter).
std::filesystem::path freshScratchDirectory();

// A fresh directory removed again with the object; files from samples/ are copied in by name.
struct ScratchDirectory {
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::filesystem::path path() const { return directory; }
  void copySample(const char* name, const char* as) const;
  void copySample(const char* name) const { copySample(name, name); }

  std::filesystem::path directory;
};
