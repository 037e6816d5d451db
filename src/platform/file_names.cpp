// DOS names to host paths: drives, separators, components matched without regard to case.
#include "platform/file_names.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/text.h"

bool isDosSeparator(char c) { return c == '\\' || c == '/'; }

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
  if (lstat(exact.c_str(), &status) == 0) return std::string(component);
  for (const std::string& name : sortedNames(directory))
    if (sameIgnoringCase(name, component)) return name;
  return "";
}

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

std::string driveDirectory(const DriveTable& drives, char letter) {
  const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index >= 0 && index < static_cast<int>(drives.directories.size()) &&
      !drives.directories[static_cast<std::size_t>(index)].empty())
    return drives.directories[static_cast<std::size_t>(index)];
  return drives.startDirectory.empty() ? "." : drives.startDirectory;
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
  std::string path;
  if (hasDosDrive(rest)) {
    path = driveDirectory(files.drives, rest[0]);
    rest.remove_prefix(2);
  } else if (isDosSeparator(rest[0])) {
    const std::vector<std::string_view> components = splitComponents(rest);
    // "." and ".." name no folder of the host's "/": \.\MAPS is MAPS on the default drive.
    const bool hostAbsolute = !components.empty() && components[0] != "." && components[0] != ".." &&
                              !findEntry("/", components[0]).empty();
    path = hostAbsolute ? "/" : driveDirectory(files.drives, 'C');
  } else {
    path = files.drives.startDirectory.empty() ? "." : files.drives.startDirectory;
  }
  const std::vector<std::string_view> components = splitComponents(rest);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool last = i + 1 == components.size();
    if (component.size() > NAME_MAX) {
      resolved.error = BadFileName;
      return resolved;
    }
    if (component == ".") continue;
    std::string name = component == ".." ? std::string(component) : findEntry(path, component);
    if (name.empty()) {
      path = joinHostPath(path, component);
      if (!last) {
        resolved.error = PathNotFound;
      } else if (!forWriting) {
        resolved.error = FileNotFound;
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
