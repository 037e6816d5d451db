#pragma once
// Directory listings under DOS patterns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Platform;

struct DirectoryEntry {
  std::string name;         // as stored on disk
  bool isDirectory = false;
  std::uint64_t size = 0;
};
// The entries matching a pattern ("\VIKO\MAPS\*.map"; * and ? without regard to case) in sorted
// order; the directory part resolves like any name. False (error reported) when it cannot be read.
bool matchDirectory(Platform& platform, std::string_view pattern,
                    std::vector<DirectoryEntry>& entries);
// Prints the matching names across the screen in columns, directories marked "<DIR>", then the
// free space of that file system and "Bytes free".
void listDirectory(Platform& platform, std::string_view pattern);
