#pragma once
// Files replaced whole: the checks a target passes before anything is written, the temporary
// files written beside it ("." + name + "." + marker + "-" + six random characters, made
// exclusively and locked while they are written) and the rename that puts one in its place.
// Everything works relative to the target's directory, opened once.
#include <string>
#include <string_view>

// Why an existing target is not replaced.
enum class TargetRefusal {
  none,
  directory,       // a directory under the file's name
  writeProtected,  // a file without any write bit (for root too), or one the user may not write
  notRegular,      // a device, a named pipe or a socket: never opened, never renamed over
  link,            // a symbolic link that is not written through
};

struct OutputTarget {
  int directory = -1;   // the directory the file is replaced in, open
  std::string name;     // the file's name in it
  unsigned mode = 0;    // the new file's permissions: the old file's, or a new file's
  TargetRefusal refusal = TargetRefusal::none;
};

// Looks at `path` (without following a link at its end) and opens its directory. A symbolic link
// is written through only with `throughOwnLinks`, when the link belongs to the user and leads to
// a regular file the user may write: that file is then replaced in its own directory. False with
// `refusal` set, or with errno when the directory cannot be opened; nothing is left open then.
bool findOutputTarget(const std::string& path, bool throughOwnLinks, OutputTarget& target);
void closeOutputTarget(OutputTarget& target);

// What stands at `name` in `directory` as a target that is never written through a link; `mode`
// gets the permissions the new file takes (an old file's, or a new file's).
TargetRefusal checkTargetAt(int directory, const std::string& name, unsigned& mode);

// Creates a temporary file for `target` with the target's permissions, locked; its name in the
// target's directory goes to `temporaryName`. -1 with errno on failure.
int createTemporaryBeside(const OutputTarget& target, std::string_view marker,
                          std::string& temporaryName);
// Removes the temporary files of `marker` for the target that earlier runs left (a kill, a power
// cut): ours beyond doubt, by their name, their owner and a lock that no writer holds.
void removeLeftoverTemporaries(const OutputTarget& target, std::string_view marker);

// The temporary name "." + target + "." + marker + "-XXXXXX" with six random characters.
std::string temporaryNameFor(std::string_view target, std::string_view marker);
// Whether `name` is such a name, for any target (an empty `target`) or for the one given.
bool isTemporaryName(std::string_view name, std::string_view marker, std::string_view target = {});
// Takes the lock of a temporary file or directory just made; false when a cleanup of another run
// holds it or has removed the entry already (then a fresh name is tried).
bool lockFreshTemporary(int fd);
// Opens the entry `name` in `directory` as a leftover to remove: a regular file or a directory
// that belongs to the user, whose lock is free (it is taken, and held until the descriptor is
// closed). -1 when it is not such a leftover.
int claimLeftover(int directory, const std::string& name);
// Whether the entry `name` in `directory` is still the one open as `fd`.
bool sameEntry(int directory, const std::string& name, int fd);
// Flushes a directory's entries; file systems that cannot count as done. False with errno.
bool syncDirectoryEntries(int directory);
