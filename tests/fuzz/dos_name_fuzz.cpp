// DOS names of any bytes resolved against a small tree of drives, for reading and for writing.
// A resolved name exists (reading) or has an existing directory to go in (writing); its last
// component is the one given, up to case; it lies under the directory the name starts from (a
// drive's, or the current one) unless a leading separator names a host folder: ".." never climbs
// above that directory.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness_files.h"
#include "platform/error_numbers.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, std::string_view name, const std::string& path) {
  std::fprintf(stderr, "dos name: %s: \"%.*s\" -> \"%s\"\n", what, static_cast<int>(name.size()),
               name.data(), path.c_str());
  std::abort();
}

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// C: is the start directory; D: a drive of its own; E: a folder inside C:'s tree; a file lies
// next to the drives, outside all of them.
struct DriveTree {
  fs::path top;
  Files files;
  std::set<std::string> hostRootNames;  // the names in "/", lower case
  DriveTree() {
    top = fuzz::makeScratchDirectory("dos_name_fuzz");
    for (const char* folder : {"c/MAPS", "c/viko", "c/Sub/deeper", "d/DATA"}) fs::create_directories(top / folder);
    for (const char* file : {"c/MAPS/BALT.MAP", "c/MAPS/Balt.map", "c/viko/MAPLIST.USA", "c/file.txt",
                             "c/Sub/deeper/x", "d/DATA/trip.hst", "outside.txt"})
      fuzz::writeBytes(top / file, "x");
    files.drives.startDirectory = (top / "c").string();
    files.drives.directories['D' - 'A'] = (top / "d").string();
    files.drives.directories['E' - 'A'] = (top / "c/MAPS").string();
    for (const fs::directory_entry& entry : fs::directory_iterator("/"))
      hostRootNames.insert(lowered(entry.path().filename().string()));
  }
  ~DriveTree() {
    std::error_code ignored;
    fs::remove_all(top, ignored);
  }
  DriveTree(const DriveTree&) = delete;
  DriveTree& operator=(const DriveTree&) = delete;

  std::string driveDirectory(char letter) const {
    const std::string& directory = files.drives.directories[static_cast<std::size_t>(
        std::toupper(static_cast<unsigned char>(letter)) - 'A')];
    return directory.empty() ? files.drives.startDirectory : directory;
  }
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> componentsOf(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool within(const fs::path& path, const fs::path& directory) {
  const std::string inner = path.lexically_normal().string();
  std::string outer = directory.lexically_normal().string();
  if (!outer.empty() && outer.back() == '/') outer.pop_back();
  return inner == outer || inner.starts_with(outer + "/");
}

void checkName(const DriveTree& tree, std::string_view name, bool forWriting) {
  const ResolvedName resolved = resolveDosName(tree.files, name, forWriting);
  const std::string& path = resolved.hostPath;
  std::string_view rest = name;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (name.find('\0') != std::string_view::npos || rest.empty()) {
    if (resolved.error != BadFileName) fail("an impossible name not refused as such", name, path);
    return;
  }
  switch (resolved.error) {
    case 0:
      break;
    case FileNotFound:
      if (forWriting) fail("a missing file refused for writing", name, path);
      return;
    case PathNotFound:
    case BadFileName:
      return;
    default:
      fail("an unexpected error number", name, path);
  }
  if (path.empty() || path.size() >= PATH_MAX) fail("no usable host path", name, path);
  struct stat status {};
  if (!forWriting && lstat(path.c_str(), &status) != 0) fail("resolved for reading but missing", name, path);
  if (forWriting && lstat(path.c_str(), &status) != 0 &&
      !(stat(fs::path(path).parent_path().c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
    fail("resolved for writing without a directory to go in", name, path);

  const bool drive = rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]));
  const std::vector<std::string_view> parts = componentsOf(drive ? rest.substr(2) : rest);
  if (!parts.empty() && parts.back() != "." && parts.back() != ".." &&
      lowered(fs::path(path).filename().string()) != lowered(parts.back()))
    fail("the last component is not the one given", name, path);

  const bool hostAbsolute = !drive && isSeparator(rest[0]) && !parts.empty() &&
                            tree.hostRootNames.count(lowered(parts[0])) > 0;
  if (hostAbsolute) {
    if (path.front() != '/') fail("a host path that is not absolute", name, path);
    return;
  }
  const std::string root = drive ? tree.driveDirectory(rest[0]) : tree.files.drives.startDirectory;
  if (!within(path, root))
    fail("a path outside the drive's directory", name, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DriveTree tree;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  checkName(tree, name, false);
  checkName(tree, name, true);
  return 0;
}
