#pragma once
// Files that appear only when whole: everything is written under a temporary name in the target's
// own directory (so the rename stays on one file system) and renamed into place at the end; on
// any failure the temporary files are removed and the target is left as it was.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; throws VikomapFailure when it cannot be opened.
std::string readWholeFile(const std::filesystem::path& path);

// Writes `bytes` to `path` through a temporary file and a rename; throws VikomapFailure.
void writeFileWhole(const std::filesystem::path& path, std::string_view bytes);

// A private directory beside `target` for writers that make several files (a Shapefile and its
// sidecars). `publish` renames every file in it to the target's directory; the destructor removes
// whatever is left.
struct StagingDirectory {
  explicit StagingDirectory(const std::filesystem::path& target);
  ~StagingDirectory();
  StagingDirectory(const StagingDirectory&) = delete;
  StagingDirectory& operator=(const StagingDirectory&) = delete;

  std::filesystem::path directory;    // the temporary directory
  std::filesystem::path destination;  // the target's directory
  std::filesystem::path staged;       // the target's name inside the temporary directory
};
// Renames the files of `from` (the staging directory or a directory made in it) into place;
// returns their final paths.
std::vector<std::filesystem::path> publish(StagingDirectory& staging,
                                           const std::filesystem::path& from);
