/*
 * Reads files into memory and puts new ones in place by building them under a hidden random name
 * beside the target, then renaming. writeFileWhole does this in one call for a block of bytes. For
 * several files the caller constructs a StagingDirectory, writes into it and calls publish before
 * the destructor sweeps the directory away. System errors leave through fail with the text of
 * errno.
 */
#include "vikomap/whole_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vikomap/failure.h"

namespace fs = std::filesystem;

namespace {

// A bare name such as balt.map has an empty parent, which would make no usable directory, so "."
// stands for it.
fs::path directoryOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string systemError() { return std::strerror(errno); }

}  // namespace

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Linux may let a directory be opened for reading, so the stream's state alone would not refuse
  // one.
  if (!in || fs::is_directory(path)) fail("cannot open " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) fail("cannot read " + path.string());
  return bytes.str();
}

void writeFileWhole(const fs::path& path, std::string_view bytes) {
  std::string temporary = (directoryOf(path) / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp overwrites the six X's in place, which is why the name is a writable string.
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) fail("cannot write " + path.string() + ": " + systemError());
  std::size_t written = 0;
  bool ok = true;
  while (ok && written < bytes.size()) {
    // write may take fewer bytes than asked, so each round goes on from `written`; an interrupted
    // call is simply repeated.
    const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<std::size_t>(n);
  }
  std::string problem;
  // The text is taken at once, because later calls may change errno.
  if (!ok) problem = systemError();
  // The new file gets the usual permissions of a new file, not mkstemp's owner-only ones.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives mode
  // 0644.
  umask(mask);
  if (ok && fchmod(descriptor, 0666 & ~mask) != 0) ok = false, problem = systemError();
  // The bytes reach the disk before the rename, so that after a crash the target's name does not
  // stand for unwritten data.
  if (ok && fsync(descriptor) != 0) ok = false, problem = systemError();
  // The descriptor is closed after a failure too, but the first problem is the one reported.
  if (::close(descriptor) != 0 && ok) ok = false, problem = systemError();
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false, problem = systemError();
  if (!ok) {
    ::unlink(temporary.c_str());
    fail("cannot write " + path.string() + ": " + problem);
  }
}

StagingDirectory::StagingDirectory(const fs::path& target) {
  destination = directoryOf(target);
  std::string name = (destination / ("." + target.filename().string() + ".XXXXXX")).string();
  if (mkdtemp(name.data()) == nullptr)
    fail("cannot write " + target.string() + ": " + systemError());
  directory = name;
  staged = directory / target.filename();
}

StagingDirectory::~StagingDirectory() {
  // With an error code, a failed removal is ignored instead of throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

std::vector<fs::path> publish(StagingDirectory& staging, const fs::path& from) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path final = staging.destination / entry.path().filename();
    // rename replaces a file that already has the final name.
    if (std::rename(entry.path().c_str(), final.c_str()) != 0)
      fail("cannot write " + final.string() + ": " + systemError());
    files.push_back(final);
  }
  return files;
}
