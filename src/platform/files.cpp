// DOS names to host paths, and the file operations the programs use, reporting every failure
// to the installed error handler with its error number.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;
constexpr std::size_t WriteChunkBytes = 64 * 1024;
constexpr std::size_t ListingCellWidth = 18;  // cells start at columns 1, 19, 37 and 55
constexpr std::size_t ListingCellsPerRow = 4;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string joinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

bool isHostDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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
  const std::string exact = joinPath(directory, component);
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
    while (end < path.size() && !isSeparator(path[end])) ++end;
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

bool hasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Takes a pending injected fault: its number, then the seam is clear again.
int takeFault(int& fault) {
  const int number = fault;
  fault = 0;
  return number;
}

bool fail(Platform& platform, int number) {
  reportError(platform.errors, number);
  return false;
}

// Reads the next chunk into the buffer; false at the end or on a failure, which is kept in
// pendingError for the caller to report.
bool refill(InputFile& file) {
  if (file.endOfFile) return false;
  file.buffer.erase(0, file.position);
  file.position = 0;
  const std::size_t had = file.buffer.size();
  file.buffer.resize(had + ReadChunkBytes);
  ssize_t count = 0;
  do {
    count = read(file.fd, file.buffer.data() + had, ReadChunkBytes);
  } while (count < 0 && errno == EINTR);
  file.buffer.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  if (count > 0) return true;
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
  return fail(platform, number);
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

// Opens without waiting: a named pipe with nobody at the other end or a line that waits for its
// carrier would block the program for ever. Reads and writes then block as usual.
// -1 with errno when the file cannot be opened or set back to blocking.
int openWithoutWaiting(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  const int status = fcntl(fd, F_GETFL);
  if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return -1;
  }
  return fd;
}

// Only an ordinary file is read as a file: a named pipe or a device would make the program wait
// for input that may never come, or read without end.
int openForReading(const std::string& path, int flags, int& error) {
  const int fd = openWithoutWaiting(path, flags);
  if (fd < 0) {
    error = errorNumberForErrno(errno);
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    error = errorNumberForErrno(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = FileNotFound;  // a directory, a pipe or a device is no file to read
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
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
    const std::string path = joinPath(directory, name);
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
      joinPath(directoryOf(target), "." + baseNameOf(target) + std::string(TemporarySuffix));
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
    if (isSeparator(pattern[i])) last = i;
  if (last != std::string_view::npos) {
    split.directoryPart = std::string(pattern.substr(0, last + 1));
    split.namePattern = std::string(pattern.substr(last + 1));
  } else if (hasDrive(pattern)) {
    split.directoryPart = std::string(pattern.substr(0, 2));
    split.namePattern = std::string(pattern.substr(2));
  } else {
    split.namePattern = std::string(pattern);
  }
  if (split.namePattern.empty()) split.namePattern = "*.*";
  return split;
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
  if (hasDrive(rest)) {
    path = driveDirectory(files.drives, rest[0]);
    rest.remove_prefix(2);
  } else if (isSeparator(rest[0])) {
    const std::vector<std::string_view> components = splitComponents(rest);
    const bool hostAbsolute = !components.empty() && !findEntry("/", components[0]).empty();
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
      path = joinPath(path, component);
      if (!last) {
        resolved.error = PathNotFound;
      } else if (!forWriting) {
        resolved.error = FileNotFound;
      }
      break;
    }
    path = joinPath(path, name);
    if (!last && !isHostDirectory(path)) {
      resolved.error = PathNotFound;
      break;
    }
  }
  if (resolved.error == 0 && path.size() >= PATH_MAX) resolved.error = BadFileName;
  resolved.hostPath = path;
  return resolved;
}

bool openInput(Platform& platform, InputFile& file, std::string_view dosName) {
  platform.files.lastOpenedName = std::string(dosName);
  if (file.fd >= 0) return fail(platform, FileAlreadyOpen);
  if (const int fault = takeFault(platform.files.faults.openForReadError)) return fail(platform, fault);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  if (resolved.error != 0) return fail(platform, resolved.error);
  int error = 0;
  const int fd = openForReading(resolved.hostPath, O_RDONLY | O_CLOEXEC, error);
  if (fd < 0) return fail(platform, error);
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
  if (file.fd < 0) return fail(platform, BadFileNameOrNumber);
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
    return fail(platform, pendingError);
  }
  if (bytes.size() > limit) {
    bytes.resize(limit);
    cut = true;
  }
  return true;
}

bool openOutput(Platform& platform, OutputFile& file, std::string_view dosName, WriteMode mode) {
  platform.files.lastOpenedName = std::string(dosName);
  if (file.fd >= 0) return fail(platform, FileAlreadyOpen);
  if (const int fault = takeFault(platform.files.faults.openForWriteError)) return fail(platform, fault);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, true);
  if (resolved.error != 0) return fail(platform, resolved.error);
  OutputFile opened;
  opened.dosName = std::string(dosName);
  opened.hostPath = resolved.hostPath;
  struct stat status {};
  const bool exists = stat(resolved.hostPath.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return fail(platform, FileNotFound);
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
    if (opened.fd < 0) return fail(platform, errorNumberForErrno(errno));
  } else {
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::append ? O_APPEND : O_TRUNC);
    opened.fd = openWithoutWaiting(resolved.hostPath, flags, 0666);
    if (opened.fd < 0) return fail(platform, errorNumberForErrno(errno));
  }
  file = std::move(opened);
  return true;
}

bool writeBytes(Platform& platform, OutputFile& file, std::string_view bytes) {
  if (file.failed) return false;  // already reported
  if (file.fd < 0) return fail(platform, BadFileNameOrNumber);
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
  if (file.fd < 0) return fail(platform, BadFileNameOrNumber);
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
    if (!syncDirectory(directoryOf(file.hostPath))) return fail(platform, errorNumberForErrno(errno));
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

bool openRecordFile(Platform& platform, RecordFile& file, std::string_view dosName,
                    int recordLength, bool truncate) {
  platform.files.lastOpenedName = std::string(dosName);
  if (file.fd >= 0) return fail(platform, FileAlreadyOpen);
  if (recordLength <= 0) return fail(platform, BadFileNameOrNumber);
  int& fault = truncate ? platform.files.faults.openForWriteError
                        : platform.files.faults.openForReadError;
  if (const int number = takeFault(fault)) return fail(platform, number);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, true);
  if (resolved.error != 0) return fail(platform, resolved.error);
  if (isHostDirectory(resolved.hostPath)) return fail(platform, FileNotFound);
  int fd = openWithoutWaiting(resolved.hostPath,
                              O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0 && !truncate && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = openWithoutWaiting(resolved.hostPath, O_RDONLY | O_CLOEXEC);  // read-only data (a CD)
  if (fd < 0) return fail(platform, errorNumberForErrno(errno));
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return fail(platform, FileNotFound);  // a named pipe or a device holds no records
  }
  file = RecordFile{};
  file.fd = fd;
  file.dosName = std::string(dosName);
  file.recordLength = recordLength;
  return true;
}

bool readRecord(Platform& platform, RecordFile& file, long number, std::string& bytes) {
  bytes.clear();
  if (file.fd < 0 || number < 1) return fail(platform, BadFileNameOrNumber);
  const std::size_t length = static_cast<std::size_t>(file.recordLength);
  bytes.resize(length);
  const off_t offset = static_cast<off_t>(number - 1) * file.recordLength;
  std::size_t got = 0;
  while (got < length) {
    const ssize_t count = pread(file.fd, bytes.data() + got, length - got,
                                offset + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      bytes.clear();
      return fail(platform, errorNumberForErrno(errno));
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  if (got == 0) {
    bytes.clear();
    return fail(platform, InputPastEnd);
  }
  std::fill(bytes.begin() + static_cast<long>(got), bytes.end(), ' ');
  return true;
}

bool writeRecord(Platform& platform, RecordFile& file, long number, std::string_view bytes) {
  if (file.fd < 0 || number < 1) return fail(platform, BadFileNameOrNumber);
  // A record longer than the record length would overwrite the next one: refused.
  if (bytes.size() > static_cast<std::size_t>(file.recordLength))
    return fail(platform, BadFileNameOrNumber);
  if (const int fault = takeFault(platform.files.faults.writeError)) return fail(platform, fault);
  std::string record(bytes);
  record.resize(static_cast<std::size_t>(file.recordLength), ' ');
  const off_t offset = static_cast<off_t>(number - 1) * file.recordLength;
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t count = pwrite(file.fd, record.data() + done, record.size() - done,
                                 offset + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return fail(platform, errorNumberForErrno(count < 0 ? errno : EIO));
    done += static_cast<std::size_t>(count);
  }
  return true;
}

long recordCount(const RecordFile& file) {
  struct stat status {};
  if (file.fd < 0 || file.recordLength <= 0 || fstat(file.fd, &status) != 0) return 0;
  return static_cast<long>((status.st_size + file.recordLength - 1) / file.recordLength);
}

void closeRecordFile(RecordFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file = RecordFile{};
}

bool removeFile(Platform& platform, std::string_view dosName) {
  platform.files.lastOpenedName = std::string(dosName);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  if (resolved.error != 0) return fail(platform, resolved.error);
  if (isHostDirectory(resolved.hostPath)) return fail(platform, FileNotFound);
  if (unlink(resolved.hostPath.c_str()) != 0) return fail(platform, errorNumberForErrno(errno));
  return true;
}

bool fileExists(const Platform& platform, std::string_view dosName) {
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  struct stat status {};
  return resolved.error == 0 && stat(resolved.hostPath.c_str(), &status) == 0 &&
         !S_ISDIR(status.st_mode);
}

namespace {

// The host directory a pattern's directory part names; 0 or the error number.
int patternDirectory(const Files& files, const SplitPattern& split, std::string& hostDirectory) {
  if (split.directoryPart.empty()) {
    hostDirectory = files.drives.startDirectory.empty() ? "." : files.drives.startDirectory;
    return 0;
  }
  const ResolvedName resolved = resolveDosName(files, split.directoryPart, true);
  if (resolved.error != 0) return resolved.error;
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
    return fail(platform, error);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    const int error = errorNumberForErrno(errno);
    return fail(platform, error == FileNotFound ? PathNotFound : error);
  }
  while (const dirent* found = readdir(dir)) {
    const std::string_view name(found->d_name);
    // Hidden names (and "." and "..") stay out of listings, as do the temporary files of a save.
    if (name.empty() || name[0] == '.') continue;
    if (!wildcardMatch(split.namePattern, name)) continue;
    DirectoryEntry entry;
    entry.name = std::string(name);
    struct stat status {};
    if (stat(joinPath(directory, name).c_str(), &status) == 0) {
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
  if (heading.size() > 1 && isSeparator(heading.back()) && !(heading.size() == 3 && hasDrive(heading)))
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
