#pragma once
// Files under DOS names (file_names.h says how they become host paths). Every failure is
// reported to the installed error handler with its error number (error_numbers.h); the
// operation then returns false. The file layer's parts: names, sequential files, record files
// and directory listings, each in a file of its own; this one holds what they share.
#include <string>
#include <string_view>

#include "platform/file_names.h"

struct Platform;

// Fault-injection seam for tests: the next matching operation fails with this error number
// (a full disk is DiskFull on a write or on the flush before a safe replacement's rename).
struct FileFaults {
  int openForReadError = 0;
  int openForWriteError = 0;
  int writeError = 0;
  int syncError = 0;  // closeOutput of a safeReplace, before the rename: the old file stays
};

struct Files {
  DriveTable drives;
  std::string lastOpenedName;  // DOS form of the file last opened (error messages use it)
  FileFaults faults;
};

// Reports `number` to the error handler; false, for the failing operation to return.
bool failFileOperation(Platform& platform, int number);
// Takes a pending injected fault: its number, then the seam is clear again.
int takeFault(int& fault);
// Opens a host file without waiting (a named pipe with nobody at the other end, a line that
// waits for its carrier), then makes it blocking again; -1 with errno on failure.
int openWithoutWaiting(const std::string& path, int flags, unsigned mode = 0);
// Opens an ordinary host file for reading; -1 with `error` (53 for a directory, a pipe, a
// device; else the error number of the failure).
int openForReading(const std::string& path, int flags, int& error);

bool removeFile(Platform& platform, std::string_view dosName);
bool fileExists(const Platform& platform, std::string_view dosName);

#include "platform/directory_listing.h"
#include "platform/record_files.h"
#include "platform/sequential_files.h"
