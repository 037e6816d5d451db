#pragma once
// Files that appear only when whole: everything is written under a temporary directory beside the
// target (so the renames stay on one file system) and renamed into place at the end; on any
// failure the temporary files are removed and the targets are left as they were. A target that
// is a directory, a device, a pipe, a link or a file that may not be written is refused.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; throws VikomapFailure when it cannot be opened.
std::string readWholeFile(const std::filesystem::path& path);
// The lines of a text, each without its line end (LF or CR LF).
std::vector<std::string> textLines(const std::string& bytes);

// Test seam: called after each rename of a set being published with the number done so far
// (a test ends the process there as a kill would). Null: nothing is called.
using PublishStep = void (*)(int renamed);

// A private directory beside `target` for writers that make one or several files (a Shapefile and
// its sidecars, the maps of a grid). Made only once the target is found fit to be replaced; it
// first cleans up what killed runs left in that directory and finishes a set they were putting in
// place, saying so on standard error. Locked while it exists; the destructor removes whatever is
// left in it. Throws VikomapFailure.
struct StagingDirectory {
  StagingDirectory(const std::filesystem::path& target, PublishStep step);
  ~StagingDirectory();
  StagingDirectory(const StagingDirectory&) = delete;
  StagingDirectory& operator=(const StagingDirectory&) = delete;

  std::filesystem::path directory;    // the temporary directory
  std::filesystem::path destination;  // the target's directory
  std::filesystem::path staged;       // the target's name inside the temporary directory
  int destinationDescriptor = -1;     // the target's directory, open
  int lockDescriptor = -1;            // the temporary directory, open and locked
  PublishStep publishStep = nullptr;  // called by publish after each rename
};

// Writes `bytes` as the file `path` (in a staging directory); throws VikomapFailure.
void writeStagedFile(const std::filesystem::path& path, std::string_view bytes);

// Puts the files of `from` (the staging directory or a directory made in it) in place under the
// same names in the destination, all or none: a set of several is listed in a journal first,
// which the next run into the destination finishes after a kill. Returns their final paths.
std::vector<std::filesystem::path> publish(StagingDirectory& staging,
                                           const std::filesystem::path& from);
