// Sequential files: reading as bytes and lines, and writing (replacing, appending, or safely
// replacing through a flushed temporary file renamed over the old one; a run of replacements
// may flush their directory once, at its end).
#include "platform/sequential_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/output_targets.h"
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
  abandonOutput(file);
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

bool writeOut(Platform& platform, OutputFile& file, std::string_view bytes) {
  int hostErrno = 0;
  if (!writeAll(file.fd, bytes, hostErrno))
    return failWrite(platform, file, errorNumberForErrno(hostErrno));
  return true;
}

bool flushPending(Platform& platform, OutputFile& file) {
  if (!writeOut(platform, file, file.pending)) return false;
  file.pending.clear();
  return true;
}

// The checks before bytes are taken: a failed file, one not open, a write fault.
bool mayWriteMore(Platform& platform, OutputFile& file) {
  if (file.failed) return false;  // already reported
  if (file.fd < 0) return failFileOperation(platform, BadFileNameOrNumber);
  if (const int fault = takeFault(platform.files.faults.writeError))
    return failWrite(platform, file, fault);
  return true;
}

// Flushes a directory's entries and counts it; 0 or the error number.
int flushDirectory(Files& files, int directory) {
  ++files.syncs.directories;
  if (const int fault = takeFault(files.faults.directorySyncError)) return fault;
  return syncDirectoryEntries(directory) ? 0 : errorNumberForErrno(errno);
}

bool sameDirectory(int a, int b) {
  struct stat first {}, second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// After a rename in `directory`: flushes it now, or, while a run holds the flushes, keeps it
// open for the run's one flush of it. Takes the descriptor; 0 or the error number.
int syncAfterRename(Files& files, int directory) {
  HeldDirectories& held = files.held;
  if (held.holding) {
    for (int k = 0; k < held.count; ++k) {
      if (sameDirectory(held.descriptors[static_cast<std::size_t>(k)], directory)) {
        ::close(directory);
        return 0;
      }
    }
    if (held.count < HeldDirectoryLimit) {
      held.descriptors[static_cast<std::size_t>(held.count++)] = directory;
      return 0;
    }
  }
  const int number = flushDirectory(files, directory);
  ::close(directory);
  return number;
}

// Flushes every held directory once and stops holding; 0 or the first failure's error number.
int flushHeldDirectories(Files& files) {
  HeldDirectories& held = files.held;
  int first = 0;
  for (int k = 0; k < held.count; ++k) {
    const int directory = held.descriptors[static_cast<std::size_t>(k)];
    const int number = flushDirectory(files, directory);
    if (first == 0) first = number;
    ::close(directory);
  }
  held = HeldDirectories{};
  return first;
}

// The marker in the names of the temporary files a safe replacement writes.
constexpr std::string_view TemporaryMarker = "viko-save";

// Whether the run's working file `name` in `directory` is the one its scratch files are for.
bool scratchFor(const ScratchFiles& scratch, int directory, const std::string& name) {
  return scratch.directory >= 0 && scratch.name == name &&
         sameDirectory(scratch.directory, directory);
}

// Whether `fd` is a file with no other name than the one it has: written over, it changes
// nothing anyone else may have linked to.
bool singleName(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// Takes the run's spare file for a replacement of `target`, with the target's permissions and
// its writing position at the start; -1 when there is none for it.
int takeSpare(ScratchFiles& scratch, const OutputTarget& target, std::string& temporaryName) {
  if (scratch.spare < 0 || !scratchFor(scratch, target.directory, target.name) ||
      !sameEntry(target.directory, scratch.spareName, scratch.spare) ||
      !singleName(scratch.spare) || fchmod(scratch.spare, target.mode) != 0 ||
      lseek(scratch.spare, 0, SEEK_SET) != 0)
    return -1;
  temporaryName = std::exchange(scratch.spareName, {});
  return std::exchange(scratch.spare, -1);
}

// Removes the run's spare file, if it has one.
void dropSpare(ScratchFiles& scratch) {
  if (scratch.spare < 0) return;
  if (sameEntry(scratch.directory, scratch.spareName, scratch.spare))
    unlinkat(scratch.directory, scratch.spareName.c_str(), 0);
  ::close(std::exchange(scratch.spare, -1));
  scratch.spareName.clear();
}

// Ends a run's scratch files: the spare is removed, the file in place stays.
void releaseScratchFiles(ScratchFiles& scratch) {
  dropSpare(scratch);
  if (scratch.placed >= 0) ::close(scratch.placed);
  if (scratch.directory >= 0) ::close(scratch.directory);
  scratch = ScratchFiles{};
}

// Puts a working file in place while a run holds its flushes. When the file at its name is the
// one the run put there last, the two change places: the old one, still locked, is the spare the
// next replacement writes over. Takes the file's descriptor; false with errno.
bool placeScratch(ScratchFiles& scratch, OutputFile& file) {
  if (file.overwrites) {
    const off_t length = lseek(file.fd, 0, SEEK_CUR);
    if (length < 0 || ftruncate(file.fd, length) != 0) return false;
  }
  const bool again = scratch.placed >= 0 && scratchFor(scratch, file.directory, file.finalName) &&
                     sameEntry(file.directory, file.finalName, scratch.placed);
  if (again && renameat2(file.directory, file.temporaryName.c_str(), file.directory,
                         file.finalName.c_str(), RENAME_EXCHANGE) == 0) {
    dropSpare(scratch);
    if (sameEntry(file.directory, file.temporaryName, scratch.placed)) {
      scratch.spare = scratch.placed;
      scratch.spareName = file.temporaryName;
    } else {
      // Another file came to the name in between: it is replaced, as a rename would have.
      unlinkat(file.directory, file.temporaryName.c_str(), 0);
      ::close(scratch.placed);
    }
  } else {
    if (renameat(file.directory, file.temporaryName.c_str(), file.directory,
                 file.finalName.c_str()) != 0)
      return false;
    releaseScratchFiles(scratch);
    scratch.directory = fcntl(file.directory, F_DUPFD_CLOEXEC, 0);
    scratch.name = file.finalName;
  }
  scratch.placed = std::exchange(file.fd, -1);
  return true;
}

// Opens a safe replacement of `hostPath`: checks the target, removes what earlier saves of it
// left and creates the temporary file, or takes the run's spare for a working file. 0 or the
// error number.
int openSafeReplacement(Files& files, OutputFile& file, const std::string& hostPath) {
  OutputTarget target;
  if (!findOutputTarget(hostPath, true, target)) {
    if (target.refusal == TargetRefusal::directory) return FileNotFound;
    if (target.refusal != TargetRefusal::none) return PermissionDenied;
    return errorNumberForErrno(errno);
  }
  removeLeftoverTemporaries(target, TemporaryMarker);
  if (file.scratch && files.held.holding) {
    file.fd = takeSpare(files.scratch, target, file.temporaryName);
    file.overwrites = file.fd >= 0;
  }
  if (file.fd < 0) file.fd = createTemporaryBeside(target, TemporaryMarker, file.temporaryName);
  if (file.fd < 0) {
    const int number = errorNumberForErrno(errno);
    closeOutputTarget(target);
    return number;
  }
  file.directory = target.directory;
  file.finalName = target.name;
  return 0;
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
  if (mode == WriteMode::safeReplace || mode == WriteMode::scratchReplace) {
    opened.scratch = mode == WriteMode::scratchReplace;
    if (const int number = openSafeReplacement(platform.files, opened, resolved.hostPath))
      return failFileOperation(platform, number);
  } else {
    if (isHostDirectory(resolved.hostPath)) return failFileOperation(platform, FileNotFound);
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::append ? O_APPEND : O_TRUNC);
    opened.fd = openWithoutWaiting(resolved.hostPath, flags, 0666);
    if (opened.fd < 0) return failFileOperation(platform, errorNumberForErrno(errno));
  }
  file = std::move(opened);
  return true;
}

bool writeBytes(Platform& platform, OutputFile& file, std::string_view bytes) {
  if (!mayWriteMore(platform, file)) return false;
  // A chunk or more with nothing held goes to the host as it lies, without a copy.
  if (file.pending.empty() && bytes.size() >= WriteChunkBytes)
    return writeOut(platform, file, bytes);
  file.pending.append(bytes);
  if (file.pending.size() >= WriteChunkBytes) return flushPending(platform, file);
  return true;
}

bool writeBytesAtOnce(Platform& platform, OutputFile& file, std::string_view bytes) {
  if (!mayWriteMore(platform, file)) return false;
  if (!file.pending.empty() && !flushPending(platform, file)) return false;
  return writeOut(platform, file, bytes);
}

bool closeOutput(Platform& platform, OutputFile& file) {
  if (file.failed) return false;  // already reported; the old file is untouched
  if (file.fd < 0) return failFileOperation(platform, BadFileNameOrNumber);
  if (!flushPending(platform, file)) return false;
  const bool temporary = file.directory >= 0;
  if (temporary) {
    if (!file.scratch) {
      if (const int fault = takeFault(platform.files.faults.syncError))
        return failWrite(platform, file, fault);
      ++platform.files.syncs.files;
      if (fsync(file.fd) != 0) return failWrite(platform, file, errorNumberForErrno(errno));
    }
    // Renamed while it is still open and locked: no cleanup can take it in between.
    if (file.scratch && platform.files.held.holding) {
      if (!placeScratch(platform.files.scratch, file))
        return failWrite(platform, file, errorNumberForErrno(errno));
    } else if (renameat(file.directory, file.temporaryName.c_str(), file.directory,
                        file.finalName.c_str()) != 0) {
      return failWrite(platform, file, errorNumberForErrno(errno));
    }
    file.temporaryName.clear();
  }
  const int fd = std::exchange(file.fd, -1);
  const bool closed = fd < 0 || ::close(fd) == 0;
  int number = closed ? 0 : errorNumberForErrno(errno);
  if (temporary) {
    // The new file is in place; a directory that cannot be flushed leaves the rename's
    // durability unknown, which is said rather than reported as a finished save.
    const int directory = std::exchange(file.directory, -1);
    if (number == 0 && !file.scratch) number = syncAfterRename(platform.files, directory);
    else ::close(directory);
  }
  if (number != 0) return failWrite(platform, file, number);
  return true;
}

void abandonOutput(OutputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (file.directory >= 0) {
    if (!file.temporaryName.empty()) unlinkat(file.directory, file.temporaryName.c_str(), 0);
    ::close(file.directory);
  }
  file.directory = -1;
  file.temporaryName.clear();
  file.pending.clear();
  file.failed = true;
}

void withHeldDirectorySyncs(Platform& platform, const std::function<void()>& body) {
  HeldDirectories& held = platform.files.held;
  if (held.holding) {
    body();  // an enclosing run flushes them
    return;
  }
  held.holding = true;
  try {
    body();
  } catch (...) {
    // Ended early (a failure report, a closed window): what was renamed is made durable too.
    releaseScratchFiles(platform.files.scratch);
    flushHeldDirectories(platform.files);
    throw;
  }
  releaseScratchFiles(platform.files.scratch);
  if (const int number = flushHeldDirectories(platform.files)) reportError(platform, number);
}
