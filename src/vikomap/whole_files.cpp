#include "vikomap/whole_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "platform/output_targets.h"
#include "vikomap/failure.h"

namespace fs = std::filesystem;

namespace {

// The marker in the names of vikomap's staging directories.
constexpr std::string_view StagingMarker = "vikomap";
// The journal of a set being put in place, inside its staging directory: a header line, the
// pairs of staged path (in the staging directory) and final name, each ended by a NUL, and an
// end line that tells a whole journal from one cut short.
constexpr const char* JournalName = ".vikomap-journal";
constexpr std::string_view JournalHead = "vikomap publish\n";
constexpr std::string_view JournalEnd = "end\n";
constexpr int NameAttempts = 100;

struct Rename {
  std::string staged;  // relative to the staging directory
  std::string final;   // a name in the destination
};

// A bare name such as balt.map has an empty parent, which would make no usable directory, so "."
// stands for it.
fs::path directoryOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string systemError() { return std::strerror(errno); }

std::string refusalText(TargetRefusal refusal) {
  switch (refusal) {
    case TargetRefusal::directory: return "it is a directory";
    case TargetRefusal::writeProtected: return "it is write-protected";
    case TargetRefusal::notRegular: return "it is not a regular file";
    case TargetRefusal::link: return "it is a symbolic link";
    case TargetRefusal::none: break;
  }
  return "";
}

// Refuses what may not be replaced at `name` in the destination.
void checkTarget(int destination, const fs::path& path) {
  unsigned mode = 0;
  const TargetRefusal refusal = checkTargetAt(destination, path.filename().string(), mode);
  if (refusal != TargetRefusal::none)
    fail("cannot write " + path.string() + ": " + refusalText(refusal));
}

bool writeAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool syncFile(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

// The journal's renames; false when it is missing or was cut short (no rename was begun then).
bool readJournal(int staging, std::vector<Rename>& renames) {
  const int fd = openat(staging, JournalName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes;
  char chunk[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0 || !bytes.starts_with(JournalHead) || !bytes.ends_with(JournalEnd)) return false;
  std::string_view pairs(bytes);
  pairs = pairs.substr(JournalHead.size(), pairs.size() - JournalHead.size() - JournalEnd.size());
  while (!pairs.empty()) {
    const std::size_t first = pairs.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : pairs.find('\0', first + 1);
    if (second == std::string_view::npos) return false;
    renames.push_back({std::string(pairs.substr(0, first)),
                       std::string(pairs.substr(first + 1, second - first - 1))});
    pairs.remove_prefix(second + 1);
  }
  return true;
}

void writeJournal(int staging, const std::vector<Rename>& renames, const fs::path& target) {
  std::string bytes(JournalHead);
  for (const Rename& rename : renames) bytes += rename.staged + '\0' + rename.final + '\0';
  bytes += JournalEnd;
  const int fd =
      openat(staging, JournalName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && writeAll(fd, bytes) && fsync(fd) == 0;
  const std::string problem = ok ? "" : systemError();
  if (fd >= 0) ::close(fd);
  ok = ok && syncDirectoryEntries(staging);
  if (!ok) fail("cannot write " + target.string() + ": " + (problem.empty() ? systemError() : problem));
}

// Finishes the set a killed run was putting in place from its staging directory, or rolls back
// one whose journal was not whole (none of it was renamed yet); says so.
void finishJournal(int destination, const fs::path& destinationPath, int staging) {
  std::vector<Rename> renames;
  const bool whole = readJournal(staging, renames);
  struct stat status {};
  if (!whole) {
    if (fstatat(staging, JournalName, &status, AT_SYMLINK_NOFOLLOW) == 0)
      std::cerr << "vikomap: rolled back files a stopped run had not begun to put in place in "
                << destinationPath.string() << "\n";
    return;
  }
  std::string names;
  for (const Rename& rename : renames) {
    unsigned mode = 0;
    if (rename.final.find('/') != std::string::npos ||
        fstatat(staging, rename.staged.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        checkTargetAt(destination, rename.final, mode) != TargetRefusal::none)
      continue;
    if (renameat(staging, rename.staged.c_str(), destination, rename.final.c_str()) == 0)
      names += (names.empty() ? "" : ", ") + rename.final;
  }
  syncDirectoryEntries(destination);
  std::cerr << "vikomap: finished putting in place the files a stopped run had left half done in "
            << destinationPath.string() << (names.empty() ? "" : ": " + names) << "\n";
}

// Removes the staging directories killed runs left in the destination, finishing what their
// journals began. Only ours beyond doubt: the marker, the owner, a lock no live run holds.
void cleanUpAfterStoppedRuns(int destination, const fs::path& destinationPath) {
  const int listed = dup(destination);
  DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
  if (entries == nullptr) {
    if (listed >= 0) ::close(listed);
    return;
  }
  rewinddir(entries);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(entries))
    if (isTemporaryName(entry->d_name, StagingMarker)) names.emplace_back(entry->d_name);
  closedir(entries);
  for (const std::string& name : names) {
    const int fd = claimLeftover(destination, name);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && sameEntry(destination, name, fd)) {
      finishJournal(destination, destinationPath, fd);
      std::error_code ignored;
      fs::remove_all(destinationPath / name, ignored);
    }
    ::close(fd);
  }
}

}  // namespace

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Linux may let a directory be opened for reading, so the stream's state alone would not refuse
  // one.
  if (!in || fs::is_directory(path)) fail("cannot open " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) fail("cannot read " + path.string());
  return bytes.str();
}

std::vector<std::string> textLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

StagingDirectory::StagingDirectory(const fs::path& target, PublishStep step)
    : publishStep(step) {
  destination = directoryOf(target);
  destinationDescriptor = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (destinationDescriptor < 0) fail("cannot write " + target.string() + ": " + systemError());
  try {
    checkTarget(destinationDescriptor, target);
    cleanUpAfterStoppedRuns(destinationDescriptor, destination);
    for (int attempt = 0; attempt < NameAttempts && lockDescriptor < 0; ++attempt) {
      const std::string name = temporaryNameFor(target.filename().string(), StagingMarker);
      if (mkdirat(destinationDescriptor, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) continue;
        fail("cannot write " + target.string() + ": " + systemError());
      }
      const int fd =
          openat(destinationDescriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0 && lockFreshTemporary(fd)) {
        lockDescriptor = fd;
        directory = destination / name;
      } else if (fd >= 0) {
        ::close(fd);  // taken by another run's cleanup, which removes it
      }
    }
    if (lockDescriptor < 0) fail("cannot write " + target.string() + ": no free temporary name");
  } catch (...) {
    ::close(destinationDescriptor);
    throw;
  }
  staged = directory / target.filename();
}

StagingDirectory::~StagingDirectory() {
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  ::close(lockDescriptor);
  ::close(destinationDescriptor);
}

void writeStagedFile(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool ok = fd >= 0 && writeAll(fd, bytes);
  const std::string problem = ok ? "" : systemError();
  if (fd >= 0 && ::close(fd) != 0 && ok) ok = false;
  if (!ok) fail("cannot write " + path.filename().string() + ": " + (problem.empty() ? systemError() : problem));
}

std::vector<fs::path> publish(StagingDirectory& staging, const fs::path& from) {
  const fs::path within = from.lexically_relative(staging.directory);
  std::vector<Rename> renames;
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (name == JournalName) continue;
    renames.push_back({within == "." ? name : (within / name).string(), name});
  }
  std::sort(renames.begin(), renames.end(),
            [](const Rename& a, const Rename& b) { return a.final < b.final; });
  std::vector<fs::path> files;
  if (renames.empty()) return files;
  for (const Rename& rename : renames) {
    const fs::path final = staging.destination / rename.final;
    checkTarget(staging.destinationDescriptor, final);
    if (!syncFile(staging.lockDescriptor, rename.staged))
      fail("cannot write " + final.string() + ": " + systemError());
    files.push_back(final);
  }
  // One rename puts one file in place whole; a set is listed first, so that a kill between its
  // renames leaves a journal for the next run to finish.
  const bool journal = renames.size() > 1;
  if (journal) writeJournal(staging.lockDescriptor, renames, files.front());
  int renamed = 0;
  for (std::size_t k = 0; k < renames.size(); ++k) {
    if (renameat(staging.lockDescriptor, renames[k].staged.c_str(), staging.destinationDescriptor,
                 renames[k].final.c_str()) != 0) {
      const std::string problem = systemError();
      // Part of the set is in place: the staging directory and its journal stay for the next
      // run to finish, rather than leave old and new files mixed.
      if (renamed > 0) staging.directory.clear();
      fail("cannot write " + files[k].string() + ": " + problem);
    }
    if (staging.publishStep != nullptr) staging.publishStep(++renamed);
  }
  if (!syncDirectoryEntries(staging.destinationDescriptor))
    fail("cannot write " + files.front().string() + ": " + systemError());
  if (journal) unlinkat(staging.lockDescriptor, JournalName, 0);
  return files;
}
