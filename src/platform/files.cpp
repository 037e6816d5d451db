// What every part of the file layer shares: the error report, the fault seam, opening host files
// without waiting; and removing and testing files by DOS name.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

int takeFault(int& fault) {
  const int number = fault;
  fault = 0;
  return number;
}

bool failFileOperation(Platform& platform, int number) {
  reportError(platform.errors, number);
  return false;
}

// Opens without waiting: a named pipe with nobody at the other end or a line that waits for its
// carrier would block the program for ever. Reads and writes then block as usual.
// -1 with errno when the file cannot be opened or set back to blocking.
int openWithoutWaiting(const std::string& path, int flags, unsigned mode) {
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

bool fileExists(const Platform& platform, std::string_view dosName) {
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  struct stat status {};
  return resolved.error == 0 && stat(resolved.hostPath.c_str(), &status) == 0 &&
         !S_ISDIR(status.st_mode);
}
