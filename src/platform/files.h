#pragma once
// Files under DOS names. The programs keep names in DOS form ("C:\MAPS\BALT.MAP",
// "\VIKO\MAPLIST.USA", "..\X"); this layer turns them into host paths:
//   "\" and "/" both separate; "X:" starts under drive X's directory; a leading separator
//   without a drive is a host absolute path when its first component exists in "/" (any case),
//   otherwise under the default drive; anything else is relative to the current directory.
//   Each component matches exactly first, then without regard to case (first in sorted order).
//   Writing under a name that matches an existing file without regard to case replaces it.
// Every failure is reported to the installed error handler with its error number
// (error_numbers.h); the operation then returns false.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Platform;

struct DriveTable {
  std::array<std::string, 26> directories;  // A..Z; empty = the start directory
  std::string startDirectory;               // the directory the program was started in
};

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

struct ResolvedName {
  std::string hostPath;
  int error = 0;  // 0, or the error number why it cannot be resolved
};
ResolvedName resolveDosName(const Files& files, std::string_view dosName, bool forWriting);

// Sequential reading as bytes, buffered.
struct InputFile {
  int fd = -1;
  std::string dosName;
  std::string buffer;
  std::size_t position = 0;
  bool endOfFile = false;
  int pendingError = 0;  // a read failure met where it could not be reported (atEnd)
};
// Opens an ordinary file for reading; a directory, a named pipe or a device is no such file
// (53): refused at once rather than waited on or read without end.
bool openInput(Platform& platform, InputFile& file, std::string_view dosName);
bool atEnd(InputFile& file);
// The next line without its CR LF (or LF, or CR); false when nothing is left.
bool readLineBytes(Platform& platform, InputFile& file, std::string& line);
// Up to n bytes; fewer only at the end of the file.
std::string readByteCount(Platform& platform, InputFile& file, std::size_t n);
void closeInput(InputFile& file);
// Whole file as bytes, at most `limit` of them: `cut` tells that more was there. Only ordinary
// files are read, as openInput says.
bool readWholeFile(Platform& platform, std::string_view dosName, std::string& bytes,
                   std::size_t limit, bool& cut);

enum class WriteMode {
  replace,        // truncate or create
  append,         // add to the end
  safeReplace,    // write ".NAME.XXXXXX" beside it (removing ones an earlier save left), flush
                  // it, rename it over the old one and flush the directory (closeOutput)
};
struct OutputFile {
  int fd = -1;
  std::string dosName;
  std::string hostPath;
  std::string temporaryPath;  // safeReplace only
  bool failed = false;        // a write failed; closeOutput then keeps the old file
  std::string pending;        // written bytes not yet handed to the host
};
bool openOutput(Platform& platform, OutputFile& file, std::string_view dosName, WriteMode mode);
bool writeBytes(Platform& platform, OutputFile& file, std::string_view bytes);
bool writeLine(Platform& platform, OutputFile& file, std::string_view line);  // adds CR LF
// Flushes and closes; for safeReplace renames the temporary file over the target unless a write
// failed (then it is removed and the old file stays). Returns false on any failure.
bool closeOutput(Platform& platform, OutputFile& file);
void abandonOutput(OutputFile& file);  // closes and removes a safeReplace temporary file

// Files of fixed-length records addressed by record number (1-based). A missing file is created;
// one that may only be read is opened for reading. A short last record reads padded with blanks;
// a record wholly past the end is input past end (62).
struct RecordFile {
  int fd = -1;
  std::string dosName;
  int recordLength = 0;
};
bool openRecordFile(Platform& platform, RecordFile& file, std::string_view dosName,
                    int recordLength, bool truncate);
bool readRecord(Platform& platform, RecordFile& file, long number, std::string& bytes);
bool writeRecord(Platform& platform, RecordFile& file, long number, std::string_view bytes);
long recordCount(const RecordFile& file);
void closeRecordFile(RecordFile& file);

bool removeFile(Platform& platform, std::string_view dosName);
bool fileExists(const Platform& platform, std::string_view dosName);

struct DirectoryEntry {
  std::string name;         // as stored on disk
  bool isDirectory = false;
  std::uint64_t size = 0;
};
// The entries matching a pattern ("\VIKO\MAPS\*.map"; * and ? without regard to case) in sorted
// order; the directory part resolves like any name. False (error reported) when it cannot be read.
bool matchDirectory(Platform& platform, std::string_view pattern,
                    std::vector<DirectoryEntry>& entries);
// Prints the matching names across the screen in columns, directories marked "<DIR>", then the
// free space of that file system and "Bytes free".
void listDirectory(Platform& platform, std::string_view pattern);
