#pragma once
// DOS names as the programs keep them ("C:\\MAPS\\BALT.MAP", "\\VIKO\\MAPLIST.USA", "..\\X")
// and the host paths they stand for:
//   "\\" and "/" both separate; "X:" starts under drive X's directory; a leading separator
//   without a drive is a host absolute path when its first component exists in "/" (any case),
//   otherwise under the default drive C; anything else is relative to the current directory
//   (the start directory when it lies in drive C's directory, else drive C's root).
//   ".." goes up one component but never above the root the name started from: its drive's
//   directory, or "/" for a host absolute path.
//   Each component matches exactly first, then without regard to case (first in sorted order).
//   Writing under a name that matches an existing file without regard to case replaces it.
//   A name to write must end in a file name; a new file's name cannot hold "*", "?" or ":".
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
// The host path with every link and ".." resolved; empty when the file cannot be found.
std::string realHostPath(const std::string& hostPath);
