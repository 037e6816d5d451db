// DOS names to host paths: drives, separators, components matched without regard to case.
#include "platform/file_names.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/text.h"

bool isDosSeparator(char c) { return c == '\\' || c == '/'; }

// The cast matters because tolower is undefined for negative char values, which code page 437
// letters above 127 can be.
char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string joinHostPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

bool isHostDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string realHostPath(const std::string& hostPath) {
  char* real = realpath(hostPath.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string result(real);
  std::free(real);
  return result;
}

bool hasDosDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// readdir gives no fixed order, so sorting makes the choice between "MAP" and "Map" repeatable:
// "MAP" comes first. A directory that cannot be opened yields an empty list and so looks like one
// without a match.
std::vector<std::string> sortedNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The stored name for `component` in `directory`: the exact name when it exists, otherwise the
// first name in sorted order that differs only in case; empty when there is none.
std::string findEntry(const std::string& directory, std::string_view component) {
  struct stat status {};
  const std::string exact = joinHostPath(directory, component);
  // lstat does not follow links, so a link whose target is gone still counts as an existing name.
  if (lstat(exact.c_str(), &status) == 0) return std::string(component);
  for (const std::string& name : sortedNames(directory))
    if (sameIgnoringCase(name, component)) return name;
  return "";
}

// Empty pieces are dropped, so "\\A\\\\B\\" gives A and B. The views point into the text behind
// `path`, which must outlive them.
std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isDosSeparator(path[end])) ++end;
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The drive a name without a drive letter is on.
constexpr char DefaultDrive = 'C';

// Letters of either case select the same entry: 'c' becomes 'C' - 'A' = 2. Without a directory
// there, the start directory is used, or "." when that is empty too.
std::string driveDirectory(const DriveTable& drives, char letter) {
  const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index >= 0 && index < static_cast<int>(drives.directories.size()) &&
      !drives.directories[static_cast<std::size_t>(index)].empty())
    return drives.directories[static_cast<std::size_t>(index)];
  return drives.startDirectory.empty() ? "." : drives.startDirectory;
}

// The part of `directory` below `root` ("" for the root itself); false when it lies elsewhere.
bool pathBelow(const std::string& directory, const std::string& root, std::string& below) {
  if (root.empty() || directory.compare(0, root.size(), root) != 0) return false;
  if (directory.size() == root.size()) {
    below.clear();
    return true;
  }
  if (root.back() != '/' && directory[root.size()] != '/') return false;
  below = directory.substr(root.size() + (root.back() == '/' ? 0 : 1));
  return true;
}

// The resolved path, or `path` itself when it cannot be resolved.
std::string realPath(const std::string& path) {
  std::string real = realHostPath(path);
  return real.empty() ? path : real;
}

// Where a name starts: the directory its first component is looked up in, and the root that
// ".." never climbs above.
struct NameStart {
  std::string directory;
  std::string root;
};

// The current directory is the start directory. When that lies on the default drive (it is its
// root by default), ".." climbs no higher than that drive's root; a start directory on no drive
// is a root of its own, so a relative name never leaves it upwards.
NameStart currentDirectory(const DriveTable& drives) {
  NameStart start;
  start.directory = drives.startDirectory.empty() ? "." : drives.startDirectory;
  start.root = start.directory;
  const std::string driveRoot = driveDirectory(drives, DefaultDrive);
  std::string below;
  if (pathBelow(start.directory, driveRoot, below) ||
      pathBelow(realPath(start.directory), realPath(driveRoot), below)) {
    start.root = driveRoot;
    start.directory = joinHostPath(driveRoot, below);
  }
  return start;
}

// `path` less its last component, but never above `root` (a prefix of it).
std::string parentWithin(const std::string& path, const std::string& root) {
  const std::size_t slash = path.find_last_of('/');
  if (path.size() <= root.size() || slash == std::string::npos || slash < root.size()) return root;
  return path.substr(0, slash);
}

// A name a new file cannot be given: DOS wildcards, or a ":" past the drive.
bool unusableNewName(std::string_view component) {
  return component.find_first_of("*?:") != std::string_view::npos;
}

}  // namespace

ResolvedName resolveDosName(const Files& files, std::string_view dosName, bool forWriting) {
  ResolvedName resolved;
  if (dosName.find('\0') != std::string_view::npos) {
    resolved.error = BadFileName;
    return resolved;
  }
  std::string_view rest = trimBlanks(dosName);
  if (rest.empty()) {
    resolved.error = BadFileName;
    return resolved;
  }
  NameStart start;
  if (hasDosDrive(rest)) {
    start.root = start.directory = driveDirectory(files.drives, rest[0]);
    rest.remove_prefix(2);
  } else if (isDosSeparator(rest[0])) {
    // "." and ".." name no host folder: "\..\X" stays on the default drive.
    const std::vector<std::string_view> components = splitComponents(rest);
    const bool hostAbsolute = !components.empty() && components[0] != "." &&
                              components[0] != ".." && !findEntry("/", components[0]).empty();
    start.root = start.directory = hostAbsolute ? "/" : driveDirectory(files.drives, DefaultDrive);
  } else {
    start = currentDirectory(files.drives);
  }
  const std::vector<std::string_view> components = splitComponents(rest);
  // A file is written under a name: not a directory's (a trailing separator, ".", "..").
  if (forWriting && (components.empty() || isDosSeparator(rest.back()) ||
                     components.back() == "." || components.back() == "..")) {
    resolved.error = BadFileName;
    return resolved;
  }
  std::string path = start.directory;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool last = i + 1 == components.size();
    if (component.size() > NAME_MAX) {
      resolved.error = BadFileName;
      return resolved;
    }
    if (component == ".") continue;
    if (component == "..") {
      path = parentWithin(path, start.root);
      continue;
    }
    const std::string name = findEntry(path, component);
    if (name.empty()) {
      path = joinHostPath(path, component);
      if (!last) {
        resolved.error = PathNotFound;
      } else if (!forWriting) {
        resolved.error = FileNotFound;
      } else if (unusableNewName(component)) {
        resolved.error = BadFileName;
      }
      break;
    }
    path = joinHostPath(path, name);
    if (!last && !isHostDirectory(path)) {
      resolved.error = PathNotFound;
      break;
    }
  }
  if (resolved.error == 0 && path.size() >= PATH_MAX) resolved.error = BadFileName;
  resolved.hostPath = path;
  return resolved;
}
