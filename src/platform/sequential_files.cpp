// Sequential files: reading as bytes and lines, and writing (replacing, appending, or safely
// replacing through a flushed temporary file renamed over the old one).
#include "platform/sequential_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;
constexpr std::size_t WriteChunkBytes = 64 * 1024;

// Reads the next chunk into the buffer; false at the end or on a failure, which is kept in
// pendingError for the caller to report.
bool refill(InputFile& file) {
  if (file.endOfFile) return false;
  file.buffer.erase(0, file.position);
  file.position = 0;
  // The chunk is read on the stack and only what came is appended: a small file costs no
  // zeroed 64 KiB buffer.
  std::array<char, ReadChunkBytes> chunk;
  ssize_t count = 0;
  do {
    count = read(file.fd, chunk.data(), chunk.size());
  } while (count < 0 && errno == EINTR);
  if (count > 0) {
    file.buffer.append(chunk.data(), static_cast<std::size_t>(count));
    return true;
  }
  file.endOfFile = true;
  if (count < 0) file.pendingError = errorNumberForErrno(errno);
  return false;
}

// Reports a read failure met so far; false when there was one.
bool noPendingError(Platform& platform, InputFile& file) {
  if (file.pendingError == 0) return true;
  reportError(platform.errors, takeFault(file.pendingError));
  return false;
}

// A failed write: the file is closed and a temporary file removed before the handler hears of
// it, so nothing is left half done even when the handler abandons the command.
bool failWrite(Platform& platform, OutputFile& file, int number) {
  file.failed = true;
  file.pending.clear();
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporaryPath.empty()) unlink(file.temporaryPath.c_str());
  file.temporaryPath.clear();
  return failFileOperation(platform, number);
}

bool writeAll(int fd, std::string_view bytes, int& hostErrno) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      hostErrno = count < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

bool flushPending(Platform& platform, OutputFile& file) {
  int hostErrno = 0;
  if (!writeAll(file.fd, file.pending, hostErrno))
    return failWrite(platform, file, errorNumberForErrno(hostErrno));
  file.pending.clear();
  return true;
}

mode_t creationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A safe replacement writes ".NAME.XXXXXX" beside NAME (hidden, so listings pass it over).
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view TemporarySuffix = ".XXXXXX";

// Removes the temporary files an earlier safe replacement of `target` left behind when it was
// stopped (a kill, a power cut) before its rename.
void removeLeftoverTemporaries(const std::string& target) {
  const std::string directory = directoryOf(target);
  const std::string prefix = "." + baseNameOf(target) + ".";
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + TemporarySuffix.size() - 1 || !name.starts_with(prefix))
      continue;
    const std::string path = joinHostPath(directory, name);
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(path.c_str());
  }
  closedir(dir);
}

// Opens a temporary file beside `target` for a safe replacement, with `mode` as its
// permissions; -1 with errno on failure.
int openTemporaryBeside(const std::string& target, mode_t mode, std::string& temporaryPath) {
  removeLeftoverTemporaries(target);
  std::string pattern =
      joinHostPath(directoryOf(target), "." + baseNameOf(target) + std::string(TemporarySuffix));
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // The new file gets the permissions of the one it replaces; a save that cannot give them
  // fails rather than leave the map with other rights than before.
  if (fchmod(fd, mode) != 0) {
    const int failure = errno;
    ::close(fd);
    unlink(pattern.c_str());
    errno = failure;
    return -1;
  }
  temporaryPath = pattern;
  return fd;
}

// Makes a rename in `directory` durable; false with errno when the flush fails.
bool syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot: no error
  const int failure = errno;
  ::close(fd);
  errno = failure;
  return synced;
}

}  // namespace

bool openInput(Platform& platform, InputFile& file, std::string_view dosName) {
  platform.files.lastOpenedName = std::string(dosName);
  if (file.fd >= 0) return failFileOperation(platform, FileAlreadyOpen);
  if (const int fault = takeFault(platform.files.faults.openForReadError)) return failFileOperation(platform, fault);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  if (resolved.error != 0) return failFileOperation(platform, resolved.error);
  int error = 0;
  const int fd = openForReading(resolved.hostPath, O_RDONLY | O_CLOEXEC, error);
  if (fd < 0) return failFileOperation(platform, error);
  file = InputFile{};
  file.fd = fd;
  file.dosName = std::string(dosName);
  return true;
}

bool atEnd(InputFile& file) {
  if (file.fd < 0) return true;
  if (file.position < file.buffer.size()) return false;
  return !refill(file);
}

bool readLineBytes(Platform& platform, InputFile& file, std::string& line) {
  line.clear();
  if (file.fd < 0) return failFileOperation(platform, BadFileNameOrNumber);
  std::size_t searchFrom = file.position;
  for (;;) {
    if (!noPendingError(platform, file)) return false;
    std::size_t end = file.buffer.find_first_of("\r\n", searchFrom);
    if (end != std::string::npos) {
      // A CR at the end of the buffer may be the first half of CR LF: fetch the next byte.
      if (file.buffer[end] == '\r' && end + 1 == file.buffer.size()) {
        const std::size_t offset = end - file.position;
        refill(file);
        end = file.position + offset;
      }
      line.assign(file.buffer, file.position, end - file.position);
      file.position = end + 1;
      if (file.buffer[end] == '\r' && file.position < file.buffer.size() &&
          file.buffer[file.position] == '\n')
        ++file.position;
      return true;
    }
    if (file.endOfFile) {
      if (file.position >= file.buffer.size()) return false;
      line.assign(file.buffer, file.position);
      file.position = file.buffer.size();
      return true;
    }
    const std::size_t scanned = file.buffer.size() - file.position;
    refill(file);
    searchFrom = file.position + scanned;
  }
}

std::string readByteCount(Platform& platform, InputFile& file, std::size_t n) {
  if (file.fd < 0) {
    reportError(platform.errors, BadFileNameOrNumber);
    return "";
  }
  if (!noPendingError(platform, file)) return "";
  while (file.buffer.size() - file.position < n && refill(file)) {
  }
  if (!noPendingError(platform, file)) return "";
  const std::size_t count = std::min(n, file.buffer.size() - file.position);
  std::string bytes = file.buffer.substr(file.position, count);
  file.position += count;
  return bytes;
}

void closeInput(InputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file = InputFile{};
}

bool readWholeFile(Platform& platform, std::string_view dosName, std::string& bytes,
                   std::size_t limit, bool& cut) {
  bytes.clear();
  cut = false;
  InputFile file;
  if (!openInput(platform, file, dosName)) return false;
  while (file.buffer.size() <= limit && refill(file)) {
  }
  bytes = std::move(file.buffer);
  const int pendingError = file.pendingError;
  closeInput(file);
  if (pendingError != 0) {
    bytes.clear();
    return failFileOperation(platform, pendingError);
  }
  if (bytes.size() > limit) {
    bytes.resize(limit);
    cut = true;
  }
  return true;
}

bool openOutput(Platform& platform, OutputFile& file, std::string_view dosName, WriteMode mode) {
  platform.files.lastOpenedName = std::string(dosName);
  if (file.fd >= 0) return failFileOperation(platform, FileAlreadyOpen);
  if (const int fault = takeFault(platform.files.faults.openForWriteError)) return failFileOperation(platform, fault);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, true);
  if (resolved.error != 0) return failFileOperation(platform, resolved.error);
  OutputFile opened;
  opened.dosName = std::string(dosName);
  opened.hostPath = resolved.hostPath;
  struct stat status {};
  const bool exists = stat(resolved.hostPath.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return failFileOperation(platform, FileNotFound);
  // Only a regular file (or a new one) is replaced through a temporary file; a device is
  // written directly, never renamed over.
  if (mode == WriteMode::safeReplace && (!exists || S_ISREG(status.st_mode))) {
    if (exists) {
      char* real = realpath(resolved.hostPath.c_str(), nullptr);  // keep a link, replace its file
      if (real != nullptr) {
        opened.hostPath = real;
        std::free(real);
      }
    }
    opened.fd = openTemporaryBeside(opened.hostPath,
                                    exists ? (status.st_mode & 07777) : creationMode(),
                                    opened.temporaryPath);
    if (opened.fd < 0) return failFileOperation(platform, errorNumberForErrno(errno));
  } else {
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::append ? O_APPEND : O_TRUNC);
    opened.fd = openWithoutWaiting(resolved.hostPath, flags, 0666);
    if (opened.fd < 0) return failFileOperation(platform, errorNumberForErrno(errno));
  }
  file = std::move(opened);
  return true;
}

bool writeBytes(Platform& platform, OutputFile& file, std::string_view bytes) {
  if (file.failed) return false;  // already reported
  if (file.fd < 0) return failFileOperation(platform, BadFileNameOrNumber);
  if (const int fault = takeFault(platform.files.faults.writeError))
    return failWrite(platform, file, fault);
  file.pending.append(bytes);
  if (file.pending.size() >= WriteChunkBytes) return flushPending(platform, file);
  return true;
}

bool writeLine(Platform& platform, OutputFile& file, std::string_view line) {
  if (!writeBytes(platform, file, line)) return false;
  return writeBytes(platform, file, "\r\n");
}

bool closeOutput(Platform& platform, OutputFile& file) {
  if (file.failed) return false;  // already reported; the old file is untouched
  if (file.fd < 0) return failFileOperation(platform, BadFileNameOrNumber);
  if (!flushPending(platform, file)) return false;
  const bool temporary = !file.temporaryPath.empty();
  if (temporary) {
    if (const int fault = takeFault(platform.files.faults.syncError))
      return failWrite(platform, file, fault);
    if (fsync(file.fd) != 0) return failWrite(platform, file, errorNumberForErrno(errno));
  }
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) return failWrite(platform, file, errorNumberForErrno(errno));
  if (temporary) {
    if (rename(file.temporaryPath.c_str(), file.hostPath.c_str()) != 0)
      return failWrite(platform, file, errorNumberForErrno(errno));
    file.temporaryPath.clear();
    // The new file is in place; a directory that cannot be flushed leaves the rename's
    // durability unknown, which is said rather than reported as a finished save.
    if (!syncDirectory(directoryOf(file.hostPath))) return failFileOperation(platform, errorNumberForErrno(errno));
  }
  return true;
}

void abandonOutput(OutputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporaryPath.empty()) unlink(file.temporaryPath.c_str());
  file.temporaryPath.clear();
  file.pending.clear();
  file.failed = true;
}
