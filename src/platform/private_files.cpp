/*
 * Keeps small files readable by one user and puts each change on the disk before reporting
 * success. A directory is made part by part and then checked for owner and mode; files are
 * replaced through a temporary name or extended at a known size. The helpers leave their reason in
 * `errno`, which the public functions turn into `problem` before a further system call can change
 * it.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Must be called straight after the failing call, as later library calls may overwrite `errno`.
std::string errorText() { return std::strerror(errno); }

// A directory of ours: no link, owned by this user, open to nobody else (tightened when it is
// ours but looser).
bool ownPrivateDirectory(const std::string& path, std::string& problem) {
  // `lstat` does not follow a link in the last place, so a link fails the directory test below
  // even when it leads to a good directory.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    problem = path + ": " + errorText();
    return false;
  }
  if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
    problem = path + " is not a directory of this user";
    return false;
  }
  // Mode 0755 leaves 055 under the mask and is tightened to 0700; 0700 leaves 0 and needs no
  // `chmod`.
  if ((status.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
    problem = path + ": " + errorText();
    return false;
  }
  return true;
}

// Makes `path` and its missing parents, each new one 0700.
bool makeDirectories(const std::string& path, std::string& problem) {
  // Starting at 1 skips the root's slash: "/a/b" makes "/a", then "/a/b". Parts that exist already
  // are passed over with their modes unchanged.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      problem = part + ": " + errorText();
      return false;
    }
  }
  return true;
}

// Writes at explicit offsets, moving `at` on after a partial write: 100 bytes at 40 of which 60
// were taken go on with 40 bytes at 100.
bool writeAll(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of nothing sets no `errno`, and the callers build their message from it.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return true;
}

// Opens a file of this user that is no link and no device; -1 with errno otherwise.
int openOwnFile(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  // Checking the open descriptor rather than the path means the file tested is the very one used
  // afterwards.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool privateDirectory(const std::string& stateHome, std::string_view program, std::string& path,
                      std::string& problem) {
  std::string home = stateHome;
  if (home.empty()) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over as if unset, so the place never depends on the
    // current directory.
    if (xdg != nullptr && xdg[0] == '/') {
      home = xdg;
    } else {
      const char* user = std::getenv("HOME");
      if (user == nullptr || user[0] != '/') {
        problem = "no state directory (HOME is not set)";
        return false;
      }
      home = std::string(user) + "/.local/state";
    }
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  path = home + "/" + std::string(program);
  // The order matters: the check needs the directory to exist, and it also catches a plain file of
  // that name, which `mkdir` reports as EEXIST.
  return makeDirectories(path, problem) && ownPrivateDirectory(path, problem);
}

bool writePrivateFile(const std::string& path, std::string_view bytes, std::string& problem) {
  // What an earlier run left under the temporary name, a link included, goes first.
  const std::string temporary = path + ".new";
  // The result can be ignored: if the name is still taken, O_EXCL makes the open below fail.
  unlink(temporary.c_str());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = errorText();
    return false;
  }
  // The data is flushed before the rename, so the final name is not given to contents still
  // waiting to be written.
  bool written = writeAll(fd, bytes, 0) && fdatasync(fd) == 0;
  if (!written) problem = errorText();
  close(fd);
  // The rename replaces whatever holds the name, a link itself rather than its target.
  if (written && rename(temporary.c_str(), path.c_str()) != 0) {
    problem = errorText();
    written = false;
  }
  if (!written) {
    unlink(temporary.c_str());
    return false;
  }
  // The new name itself must survive a power cut as well.
  const int directory = open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

bool appendPrivateFile(const std::string& path, std::uint64_t size, std::string_view bytes,
                       std::string& problem) {
  const int fd = openOwnFile(path, O_WRONLY);
  if (fd < 0) {
    problem = errorText();
    return false;
  }
  struct stat status {};
  // The size must match because the bytes go to offset `size`: in a longer file they would
  // overwrite data, in a shorter one leave a gap.
  if (fstat(fd, &status) != 0 || static_cast<std::uint64_t>(status.st_size) != size) {
    problem = "changed by another program";
    close(fd);
    return false;
  }
  const bool done = writeAll(fd, bytes, static_cast<off_t>(size)) && fdatasync(fd) == 0;
  if (!done) {
    problem = errorText();
    // What a failed write left beyond the old end would hide every later record.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      // With the tail impossible to cut off, the whole file is given up. `problem` still tells of
      // the write, not of the failed cut.
      unlink(path.c_str());
      return false;
    }
  }
  close(fd);
  return done;
}

bool readPrivateFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const int fd = openOwnFile(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The limit is tested before appending, so `bytes` never outgrows it; exactly `limit` bytes
    // are accepted. On failure `bytes` may hold the part read so far, so callers must go by the
    // result.
    if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > limit) {
      close(fd);
      return got == 0;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool removePrivateFile(const std::string& path) {
  // A file already missing counts as removed.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool renamePrivateFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

std::int64_t wallClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string localDateTimeText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local {};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}
