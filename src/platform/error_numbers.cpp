// Host errno values to the error numbers the programs' handlers act on.
#include "platform/error_numbers.h"

#include <cerrno>

int errorNumberForErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
    case EISDIR:  // a directory where a file was named: no such file
      return FileNotFound;
    case ENOTDIR:
    case ELOOP:
      return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DiskNotReady;
    case EBUSY:
      return FileAlreadyOpen;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return BadFileName;
    default:
      // EIO and everything the table above does not name: the device failed.
      return DeviceIoError;
  }
}
