// Directory listings: the names matching a DOS pattern, and their listing across the screen.
#include "platform/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>

#include "platform/code_page.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

constexpr std::size_t ListingCellWidth = 18;  // cells start at columns 1, 19, 37 and 55
constexpr std::size_t ListingCellsPerRow = 4;

// DOS wildcard match without regard to case: * any run, ? one character; "NAME.*" also
// matches a NAME without an extension, as "*.*" matches every name.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    pattern.remove_suffix(2);
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct SplitPattern {
  std::string directoryPart;  // DOS form, "" for the current directory
  std::string namePattern;
};

SplitPattern splitPattern(std::string_view pattern) {
  SplitPattern split;
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (isDosSeparator(pattern[i])) last = i;
  if (last != std::string_view::npos) {
    split.directoryPart = std::string(pattern.substr(0, last + 1));
    split.namePattern = std::string(pattern.substr(last + 1));
  } else if (hasDosDrive(pattern)) {
    split.directoryPart = std::string(pattern.substr(0, 2));
    split.namePattern = std::string(pattern.substr(2));
  } else {
    split.namePattern = std::string(pattern);
  }
  if (split.namePattern.empty()) split.namePattern = "*.*";
  return split;
}

// The host directory a pattern's directory part names; 0 or the error number.
// A pattern without one lists the current directory.
int patternDirectory(const Files& files, const SplitPattern& split, std::string& hostDirectory) {
  const ResolvedName resolved =
      resolveDosName(files, split.directoryPart.empty() ? "." : split.directoryPart, false);
  if (resolved.error != 0) return resolved.error == FileNotFound ? PathNotFound : resolved.error;
  if (!isHostDirectory(resolved.hostPath)) return PathNotFound;
  hostDirectory = resolved.hostPath;
  return 0;
}

}  // namespace

bool matchDirectory(Platform& platform, std::string_view pattern,
                    std::vector<DirectoryEntry>& entries) {
  entries.clear();
  const SplitPattern split = splitPattern(trimBlanks(pattern));
  std::string directory;
  if (const int error = patternDirectory(platform.files, split, directory))
    return failFileOperation(platform, error);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    const int error = errorNumberForErrno(errno);
    return failFileOperation(platform, error == FileNotFound ? PathNotFound : error);
  }
  while (const dirent* found = readdir(dir)) {
    const std::string_view name(found->d_name);
    // Hidden names (and "." and "..") stay out of listings, as do the temporary files of a save.
    if (name.empty() || name[0] == '.') continue;
    if (!wildcardMatch(split.namePattern, name)) continue;
    DirectoryEntry entry;
    entry.name = std::string(name);
    struct stat status {};
    if (stat(joinHostPath(directory, name).c_str(), &status) == 0) {
      entry.isDirectory = S_ISDIR(status.st_mode);
      entry.size = static_cast<std::uint64_t>(status.st_size);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

void listDirectory(Platform& platform, std::string_view pattern) {
  platform.files.lastOpenedName = std::string(pattern);
  std::vector<DirectoryEntry> entries;
  if (!matchDirectory(platform, pattern, entries)) return;
  const SplitPattern split = splitPattern(trimBlanks(pattern));
  std::string directory;
  patternDirectory(platform.files, split, directory);
  Display& display = platform.display;
  // The first row names the directory as the user gave it.
  std::string heading = split.directoryPart;
  if (heading.size() > 1 && isDosSeparator(heading.back()) && !(heading.size() == 3 && hasDosDrive(heading)))
    heading.pop_back();
  printText(display, heading.empty() ? "." : utf8ToCp437(heading, '?'), true);
  if (entries.empty()) {
    reportError(platform.errors, FileNotFound);
    return;
  }
  // Names in cells of 18 characters, four to a row; a long name takes as many cells as it needs.
  std::size_t cellInRow = 0;
  for (const DirectoryEntry& entry : entries) {
    std::string cell = utf8ToCp437(entry.name, '?');
    if (entry.isDirectory) cell += " <DIR>";
    const std::size_t cells = std::max<std::size_t>(1, (cell.size() + ListingCellWidth) / ListingCellWidth);
    if (cellInRow > 0 && cellInRow + cells > ListingCellsPerRow) {
      printText(display, "", true);
      cellInRow = 0;
    }
    cellInRow += cells;
    if (cellInRow >= ListingCellsPerRow) {
      printText(display, cell, true);
      cellInRow = 0;
    } else {
      cell.resize(cells * ListingCellWidth, ' ');
      printText(display, cell, false);
    }
  }
  if (cellInRow > 0) printText(display, "", true);
  struct statvfs space {};
  unsigned long long freeBytes = 0;
  if (statvfs(directory.c_str(), &space) == 0)
    freeBytes = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
  printText(display, std::to_string(freeBytes) + " Bytes free", true);
}
