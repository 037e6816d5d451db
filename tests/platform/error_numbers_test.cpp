// Host errno values to the programs' error numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error_numbers.h"

namespace {

// Each row goes through errorNumberForErrno on its own with EXPECT_EQ, so one wrong mapping does
// not hide the others, and the message prints the host value that failed. The mapping is many to
// one, so it cannot be reversed: ENOSPC, EDQUOT and EFBIG all give DiskFull.
TEST(ErrorNumbers, ForErrno) {
  struct Row {
    int hostErrno;
    int expected;
  };
  const Row rows[] = {
      {ENOENT, FileNotFound},      {ENOTDIR, PathNotFound},    {EACCES, PermissionDenied},
      {EPERM, PermissionDenied},   {EROFS, PermissionDenied},  {ENOSPC, DiskFull},
      {ENXIO, DiskNotReady},       {ENODEV, DiskNotReady},     {ENOMEDIUM, DiskNotReady},
      {ENAMETOOLONG, BadFileName}, {EIO, DeviceIoError},       {EISDIR, FileNotFound},
      {ELOOP, PathNotFound},       {EDQUOT, DiskFull},         {EFBIG, DiskFull},
      {EBUSY, FileAlreadyOpen},    {EINVAL, BadFileName},      {ETXTBSY, PermissionDenied},
      {EPIPE, DeviceIoError},  // anything not named above: the device failed
  };
  for (const Row& row : rows)
    EXPECT_EQ(errorNumberForErrno(row.hostErrno), row.expected) << "errno " << row.hostErrno;
}

}  // namespace
