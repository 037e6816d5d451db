#pragma once
// Files under DOS names (file_names.h says how they become host paths). Every failure is
// reported to the installed error handler with its error number (error_numbers.h); the
// operation then returns false. The file layer's parts: names, sequential files, record files
// and directory listings, each in a file of its own; this one holds what they share.
#include <array>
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
  int directorySyncError = 0;  // the flush of a directory after a rename in it
  int readError = 0;  // a read from an open record file (a mapping is then declined)
};

// The flushes to disk the file layer has asked for: what a run costs on a busy disk.
struct SyncCounts {
  int files = 0;        // replacements flushed before their rename
  int directories = 0;  // directories flushed after renames in them
};

// Directories whose flush after a rename is held back while a run replaces many files
// (withHeldDirectorySyncs, sequential_files.h): each is flushed once when the run ends.
inline constexpr int HeldDirectoryLimit = 8;
struct HeldDirectories {
  bool holding = false;
  int count = 0;
  std::array<int, HeldDirectoryLimit> descriptors{};  // open, one for each directory
};

// A run's working file, replaced again and again (scratchReplace while the run holds its
// directory flushes): the file last put in place stays open and locked, and the one it replaced
// is kept under its temporary name, to be written over by the next replacement rather than a
// file made anew and one thrown away each time. The spare is removed when the run ends.
struct ScratchFiles {
  int directory = -1;     // the directory of `name`, open
  std::string name;       // the working file's name in it
  int placed = -1;        // the file this run last put at `name`, open and locked
  int spare = -1;         // the file it replaced, open and locked, at `spareName`
  std::string spareName;
};

struct Files {
  DriveTable drives;
  std::string lastOpenedName;  // DOS form of the file last opened (error messages use it)
  FileFaults faults;
  SyncCounts syncs;
  HeldDirectories held;
  ScratchFiles scratch;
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

bool fileExists(const Platform& platform, std::string_view dosName);

#include "platform/directory_listing.h"
#include "platform/record_files.h"
#include "platform/sequential_files.h"
