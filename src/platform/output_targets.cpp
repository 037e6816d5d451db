// Output targets and the temporary files that replace them.
#include "platform/output_targets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/clock.h"

namespace {

constexpr std::size_t RandomCharacters = 6;
constexpr int NameAttempts = 100;
constexpr int LinkDepthLimit = 8;  // links followed to the file they stand for

std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string namePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A regular file the user may write. Root passes every access test, so the write bits are looked
// at as well: a file without any is read-only for everyone, as the read-only attribute was.
bool mayWrite(int directory, const std::string& name, const struct stat& status) {
  return (status.st_mode & 0222) != 0 && faccessat(directory, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// The link's text as a path: relative ones count from the link's directory.
bool linkDestination(int directory, const std::string& directoryPath, const std::string& name,
                     std::string& destination) {
  std::array<char, 4096> text;
  const ssize_t length = readlinkat(directory, name.c_str(), text.data(), text.size());
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) == text.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  destination.assign(text.data(), static_cast<std::size_t>(length));
  if (destination.empty() || destination.back() == '/') return false;
  if (destination.front() != '/') destination = directoryPath + "/" + destination;
  return true;
}

bool refuse(OutputTarget& target, TargetRefusal refusal) {
  closeOutputTarget(target);
  target.refusal = refusal;
  errno = 0;
  return false;
}

}  // namespace

TargetRefusal checkTargetAt(int directory, const std::string& name, unsigned& mode) {
  mode = newFileMode();
  struct stat status {};
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return TargetRefusal::none;  // nothing there (or nothing to see): the write says what fails
  if (S_ISDIR(status.st_mode)) return TargetRefusal::directory;
  if (S_ISLNK(status.st_mode)) return TargetRefusal::link;
  if (!S_ISREG(status.st_mode)) return TargetRefusal::notRegular;
  if (!mayWrite(directory, name, status)) return TargetRefusal::writeProtected;
  mode = status.st_mode & 07777;
  return TargetRefusal::none;
}

bool findOutputTarget(const std::string& path, bool throughOwnLinks, OutputTarget& target) {
  target = OutputTarget{};
  std::string current = path;
  for (int depth = 0; depth <= LinkDepthLimit; ++depth) {
    const std::string directoryPath = directoryPart(current);
    target.name = namePart(current);
    if (target.name.empty()) return refuse(target, TargetRefusal::directory);
    target.directory = ::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (target.directory < 0) return false;
    struct stat status {};
    if (fstatat(target.directory, target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        const int failure = errno;
        closeOutputTarget(target);
        errno = failure;
        return false;
      }
      // Nothing there: a new file, unless a link led here (a link to nothing is not followed).
      if (depth > 0) return refuse(target, TargetRefusal::link);
      target.mode = newFileMode();
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      const TargetRefusal refusal = checkTargetAt(target.directory, target.name, target.mode);
      if (refusal != TargetRefusal::none) return refuse(target, refusal);
      return true;
    }
    // A link planted by someone else is never followed: its target is not the user's to name.
    if (!throughOwnLinks || status.st_uid != geteuid() ||
        !linkDestination(target.directory, directoryPath, target.name, current))
      return refuse(target, TargetRefusal::link);
    closeOutputTarget(target);
  }
  return refuse(target, TargetRefusal::link);
}

void closeOutputTarget(OutputTarget& target) {
  if (target.directory >= 0) ::close(target.directory);
  target.directory = -1;
}

std::string temporaryNameFor(std::string_view target, std::string_view marker) {
  static constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, RandomCharacters> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    // No random source: the clock and the process still give names that O_EXCL keeps unique.
    std::uint64_t seed = static_cast<std::uint64_t>(getpid()) << 32 ^
                         static_cast<std::uint64_t>(monotonicSeconds() * 1e9);
    for (unsigned char& byte : bytes) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string name = "." + std::string(target) + "." + std::string(marker) + "-";
  for (const unsigned char byte : bytes) name += Letters[byte % Letters.size()];
  return name;
}

bool isTemporaryName(std::string_view name, std::string_view marker, std::string_view target) {
  const std::string tail = "." + std::string(marker) + "-";
  if (name.size() < 2 + tail.size() + RandomCharacters || name.front() != '.') return false;
  const std::string_view head = name.substr(0, name.size() - RandomCharacters);
  if (!head.ends_with(tail)) return false;
  return target.empty() || head.substr(1, head.size() - 1 - tail.size()) == target;
}

bool lockFreshTemporary(int fd) {
  struct stat status {};
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &status) == 0 && status.st_nlink > 0;
}

int createTemporaryBeside(const OutputTarget& target, std::string_view marker,
                          std::string& temporaryName) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    const std::string name = temporaryNameFor(target.name, marker);
    const int fd = openat(target.directory, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (!lockFreshTemporary(fd)) {
      ::close(fd);  // another run's cleanup took it: that run removes it
      continue;
    }
    // The new file gets the permissions of the one it replaces; a save that cannot give them
    // fails rather than leave the file with other rights than before.
    if (fchmod(fd, target.mode) != 0) {
      const int failure = errno;
      unlinkat(target.directory, name.c_str(), 0);
      ::close(fd);
      errno = failure;
      return -1;
    }
    temporaryName = name;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool syncDirectoryEntries(int directory) {
  return fsync(directory) == 0 || errno == EINVAL;
}

int claimLeftover(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) ||
      status.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sameEntry(int directory, const std::string& name, int fd) {
  struct stat atName {}, open {};
  return fstatat(directory, name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &open) == 0 && atName.st_dev == open.st_dev && atName.st_ino == open.st_ino;
}

void removeLeftoverTemporaries(const OutputTarget& target, std::string_view marker) {
  const int listed = dup(target.directory);
  if (listed < 0) return;
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  rewinddir(entries);  // the copy shares its reading position with the directory's descriptor
  while (const dirent* entry = readdir(entries)) {
    const std::string name(entry->d_name);
    if (!isTemporaryName(name, marker, target.name)) continue;
    const int fd = claimLeftover(target.directory, name);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        sameEntry(target.directory, name, fd))
      unlinkat(target.directory, name.c_str(), 0);
    ::close(fd);
  }
  closedir(entries);
}
