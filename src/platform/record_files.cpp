// Files of fixed-length records addressed by record number.
#include "platform/record_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/platform.h"

bool openRecordFile(Platform& platform, RecordFile& file, std::string_view dosName,
                    int recordLength, bool truncate) {
  // Set before any check, so the name is recorded for failed opens too.
  platform.files.lastOpenedName = std::string(dosName);
  // An open file is refused because the assignment further down would lose its descriptor.
  if (file.fd >= 0) return failFileOperation(platform, FileAlreadyOpen);
  if (recordLength <= 0) return failFileOperation(platform, BadFileNameOrNumber);
  // Which pending fault applies depends on `truncate` alone, although both cases ask for read and
  // write access.
  int& fault = truncate ? platform.files.faults.openForWriteError
                        : platform.files.faults.openForReadError;
  if (const int number = takeFault(fault)) return failFileOperation(platform, number);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, true);
  if (resolved.error != 0) return failFileOperation(platform, resolved.error);
  if (isHostDirectory(resolved.hostPath)) return failFileOperation(platform, FileNotFound);
  int fd = openWithoutWaiting(resolved.hostPath,
                              O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  // Only a refusal of write access leads to the read-only attempt. With `truncate` there is none,
  // since the file could not be emptied.
  if (fd < 0 && !truncate && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = openWithoutWaiting(resolved.hostPath, O_RDONLY | O_CLOEXEC);  // read-only data (a CD)
  if (fd < 0) return failFileOperation(platform, errorNumberForErrno(errno));
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return failFileOperation(platform, FileNotFound);  // a named pipe or a device holds no records
  }
  // Filled in only once everything has succeeded, so a failed open leaves `file` as it was.
  file = RecordFile{};
  file.fd = fd;
  file.dosName = std::string(dosName);
  file.recordLength = recordLength;
  return true;
}

// Record `number` starts at (number - 1) * recordLength: with length 128, record 3 starts at byte
// 256. `bytes` ends up either exactly one record long or, on failure, empty.
bool readRecord(Platform& platform, RecordFile& file, long number, std::string& bytes) {
  bytes.clear();
  if (file.fd < 0 || number < 1) return failFileOperation(platform, BadFileNameOrNumber);
  const std::size_t length = static_cast<std::size_t>(file.recordLength);
  bytes.resize(length);
  std::size_t got = 0;
  if (!readRecordBytes(platform, file, (number - 1) * file.recordLength, bytes.data(), length,
                       got)) {
    bytes.clear();
    return false;
  }
  // Nothing read means the record starts at or beyond the end; even one byte makes it a short
  // record, padded below.
  if (got == 0) {
    bytes.clear();
    return failFileOperation(platform, InputPastEnd);
  }
  // With length 128 and 50 bytes read, the last 78 become blanks.
  std::fill(bytes.begin() + static_cast<long>(got), bytes.end(), ' ');
  return true;
}

namespace {

// Reads up to `length` bytes from `offset`; `got` falls short only at the end of the file. False
// with errno on a read error.
bool readAt(int fd, long offset, char* into, std::size_t length, std::size_t& got) {
  got = 0;
  while (got < length) {
    // Positioned reads leave the descriptor's file offset alone, so calls do not depend on their
    // order.
    const ssize_t count = pread(fd, into + got, length - got,
                                static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

bool readRecordBytes(Platform& platform, const RecordFile& file, long offset, char* into,
                     std::size_t length, std::size_t& got) {
  got = 0;
  // A pending fault takes the place of the read: the file is not touched and `got` stays 0.
  if (const int fault = takeFault(platform.files.faults.readError))
    return failFileOperation(platform, fault);
  if (!readAt(file.fd, offset, into, length, got))
    return failFileOperation(platform, errorNumberForErrno(errno));
  return true;
}

bool readRecordFileWhole(const Platform& platform, const RecordFile& file, char* into,
                         std::size_t size) {
  // The fault is only looked at, not taken, so the next readRecordBytes still reports it.
  if (platform.files.faults.readError != 0) return false;
  std::size_t got = 0;
  // A file shorter than `size` gives false, though `into` may then be partly filled.
  return readAt(file.fd, 0, into, size, got) && got == size;
}

char* mapRecordFile(const Platform& platform, const RecordFile& file, long size, bool forUpdate,
                    bool& writable) {
  // The descriptor's own mode is asked because openRecordFile may have fallen back to read-only,
  // where a shared writable mapping would be refused. `writable` can be true even when the result
  // is null, so test the pointer first.
  writable = forUpdate && (fcntl(file.fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  if (file.fd < 0 || size <= 0 || platform.files.faults.readError != 0) return nullptr;
  void* bytes = mmap(nullptr, static_cast<std::size_t>(size),
                     writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED | MAP_POPULATE,
                     file.fd, 0);
  return bytes == MAP_FAILED ? nullptr : static_cast<char*>(bytes);
}

// Takes the null of a failed mapping; `size` must be the one that was mapped.
void unmapRecordFile(const char* bytes, long size) {
  if (bytes) munmap(const_cast<char*>(bytes), static_cast<std::size_t>(size));
}

bool writeRecord(Platform& platform, RecordFile& file, long number, std::string_view bytes) {
  if (file.fd < 0 || number < 1) return failFileOperation(platform, BadFileNameOrNumber);
  // A record longer than the record length would overwrite the next one: refused.
  if (bytes.size() > static_cast<std::size_t>(file.recordLength))
    return failFileOperation(platform, BadFileNameOrNumber);
  if (const int fault = takeFault(platform.files.faults.writeError)) return failFileOperation(platform, fault);
  std::string record(bytes);
  // Only ever lengthens, as longer input was refused above: "ABC" in a record of 10 gets 7 blanks.
  record.resize(static_cast<std::size_t>(file.recordLength), ' ');
  // Widened before multiplying, so the product is worked out in `off_t`. Writing beyond the end is
  // allowed and makes the file grow; the records skipped read as zero bytes, not blanks.
  const off_t offset = static_cast<off_t>(number - 1) * file.recordLength;
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t count = pwrite(file.fd, record.data() + done, record.size() - done,
                                 offset + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    // A failure here may leave the first part of the record already written. A count of 0 carries
    // no `errno`, hence EIO.
    if (count <= 0) return failFileOperation(platform, errorNumberForErrno(count < 0 ? errno : EIO));
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Rounds up so that a short last record counts: 300 bytes at length 128 give (300 + 127) / 128 =
// 3. A closed file or a failed `fstat` gives 0, with nothing reported.
long recordCount(const RecordFile& file) {
  struct stat status {};
  if (file.fd < 0 || file.recordLength <= 0 || fstat(file.fd, &status) != 0) return 0;
  return static_cast<long>((status.st_size + file.recordLength - 1) / file.recordLength);
}

bool recordFileSize(Platform& platform, const RecordFile& file, long& size) {
  struct stat status {};
  // On failure `size` keeps its former value.
  if (fstat(file.fd, &status) != 0) return failFileOperation(platform, errorNumberForErrno(errno));
  size = static_cast<long>(status.st_size);
  return true;
}

void closeRecordFile(RecordFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  // The reset puts `fd` back to -1, so a second close does nothing and the same RecordFile can be
  // opened again.
  file = RecordFile{};
}
