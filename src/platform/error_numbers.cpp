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

const char* errorMeaning(int number) {
  switch (number) {
    case SyntaxErrorNumber: return "syntax error";
    case 6: return "overflow";
    case 9: return "subscript out of range";
    case 11: return "division by zero";
    case BadFileNameOrNumber: return "bad file name or number";
    case FileNotFound: return "file not found";
    case FileAlreadyOpen: return "file already open";
    case DeviceIoError: return "device I/O error";
    case DiskFull: return "disk full";
    case InputPastEnd: return "input past end of file";
    case 63: return "bad record number";
    case BadFileName: return "bad file name";
    case SerialDeviceUnavailable: return "device unavailable";
    case CommBufferOverflow: return "communication-buffer overflow";
    case PermissionDenied: return "permission denied";
    case DiskNotReady: return "disk not ready";
    case PathNotFound: return "path not found";
    default: return "unknown error";
  }
}
