#pragma once
// DOS names as the programs keep them ("C:\\MAPS\\BALT.MAP", "\\VIKO\\MAPLIST.USA", "..\\X")
// and the host paths they stand for:
//   "\\" and "/" both separate; "X:" starts under drive X's directory; a leading separator
//   without a drive is a host absolute path when its first component exists in "/" (any case),
//   otherwise under the default drive; anything else is relative to the current directory.
//   Each component matches exactly first, then without regard to case (first in sorted order).
//   Writing under a name that matches an existing file without regard to case replaces it.
#include <array>
#include <string>
#include <string_view>

struct Files;

struct DriveTable {
  std::array<std::string, 26> directories;  // A..Z; empty = the start directory
  std::string startDirectory;               // the directory the program was started in
};

struct ResolvedName {
  std::string hostPath;
  int error = 0;  // 0, or the error number why it cannot be resolved
};
ResolvedName resolveDosName(const Files& files, std::string_view dosName, bool forWriting);

bool isDosSeparator(char c);                // "\\" or "/"
bool hasDosDrive(std::string_view name);    // starts with a drive letter and ":"
char lowerAscii(char c);
std::string joinHostPath(const std::string& directory, std::string_view name);
bool isHostDirectory(const std::string& path);
