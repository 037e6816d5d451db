#pragma once
// Sequential files under DOS names: reading as bytes or lines, buffered, and writing.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct Platform;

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
  safeReplace,    // write a locked temporary file beside it (output_targets.h), flush it, rename
                  // it over the old one and flush the directory (closeOutput); a file that may
                  // not be written, a device, a pipe or a link not the user's own is refused (70)
  scratchReplace, // as safeReplace, but nothing is flushed: a working file, which a kill never
                  // leaves cut but a power cut may take back to its old form
};
struct OutputFile {
  int fd = -1;
  std::string dosName;
  int directory = -1;          // safeReplace: the target's directory, open
  std::string finalName;       // safeReplace: the target's name in it
  std::string temporaryName;   // safeReplace: the temporary file's name in it
  bool scratch = false;        // scratchReplace: renamed without any flush
  bool overwrites = false;     // scratchReplace: written over a run's spare file (ScratchFiles)
  bool failed = false;         // a write failed; closeOutput then keeps the old file
  std::string pending;         // written bytes not yet handed to the host
};
bool openOutput(Platform& platform, OutputFile& file, std::string_view dosName, WriteMode mode);
bool writeBytes(Platform& platform, OutputFile& file, std::string_view bytes);
// As writeBytes, but the bytes go to the host at once (after any held ones), without a copy:
// for callers that hold their bytes in blocks of their own.
bool writeBytesAtOnce(Platform& platform, OutputFile& file, std::string_view bytes);
// Flushes and closes; for safeReplace renames the temporary file over the target unless a write
// failed (then it is removed and the old file stays). Returns false on any failure.
bool closeOutput(Platform& platform, OutputFile& file);
void abandonOutput(OutputFile& file);  // closes and removes a safeReplace temporary file

// Runs `body` with the directory flushes of its safe replacements held back: each file is still
// flushed before its rename, each directory only once, after `body` (also when it ends by an
// exception). A failing flush then goes to the error handler if `body` returned. A run that
// replaces many files in one directory pays one directory flush rather than one per file; until
// it, a power cut may undo renames, each file then whole in its old form.
void withHeldDirectorySyncs(Platform& platform, const std::function<void()>& body);
