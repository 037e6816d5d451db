#pragma once
// Small files a program keeps for its user alone under the user's state directory
// ($XDG_STATE_HOME/PROGRAM, by default ~/.local/state/PROGRAM): the directory is made 0700, the
// files 0600, and none is ever reached through a symbolic link or taken from another owner.
// Failures come back as false with a short text of why; nothing goes to the error handler, since
// these files are the program's own bookkeeping and never the user's command.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_names.h"  // realHostPath, for the paths these files are kept under

// The program's directory under `stateHome` (an absolute directory; empty: $XDG_STATE_HOME when
// it is absolute, else $HOME/.local/state), made with its missing parents as needed.
bool privateDirectory(const std::string& stateHome, std::string_view program, std::string& path,
                      std::string& problem);

// The file (made anew, or replaced whole) holding `bytes`, flushed to the disk with its directory
// entry: written beside as PATH.new and renamed over it, so a kill leaves the old file or the new.
bool writePrivateFile(const std::string& path, std::string_view bytes, std::string& problem);
// Adds `bytes` at the end of an existing private file of exactly `size` bytes (one of another
// size was not left so by this program and is not touched), flushed to the disk before it
// returns; what a failed write left is cut off again.
bool appendPrivateFile(const std::string& path, std::uint64_t size, std::string_view bytes,
                       std::string& problem);
// The whole file, at most `limit` bytes; false when it is missing, no private file or larger.
bool readPrivateFile(const std::string& path, std::size_t limit, std::string& bytes);
bool removePrivateFile(const std::string& path);
// Renames a private file, replacing one of the new name.
bool renamePrivateFile(const std::string& from, const std::string& to);

// Seconds since 1970 and their local "YYYY-MM-DD hh:mm".
std::int64_t wallClockSeconds();
std::string localDateTimeText(std::int64_t seconds);
