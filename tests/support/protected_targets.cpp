/*
 * Sets up output targets that a program may be unable or unwilling to write to, and records a
 * directory so a test can compare it before and after. makeOutputPlace comes first, then
 * makeStanding puts one target in the shared directory. Functions that return text give an empty
 * string for success and otherwise the reason, which lets the caller skip or fail with it. Work
 * under the other user happens in a forked child, so the test process keeps its own rights.
 */
#include "support/protected_targets.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Tries the switch in a child that does nothing else: 0 means it worked, while 125 or -1 means it
// did not.
std::string whyNoOrdinaryUser() {
  if (geteuid() != 0) return "the tests do not run as root: no other user to switch to";
  const int status = runAsOrdinaryUser([] { return 0; });
  return status == 0 ? "" : "cannot switch to the user nobody here";
}

bool becomeOrdinaryUser() {
  // The user is changed last, because a process that has given up root may no longer change its
  // groups.
  return setgroups(0, nullptr) == 0 && setgid(OrdinaryGroup) == 0 && setuid(OrdinaryUser) == 0;
}

// Only the exit status comes back, so changes the body makes in memory are lost, and its result
// must fit 0 to 255. 125 stands for a failed switch and -1 for a failed fork or a child that did
// not exit normally.
int runAsOrdinaryUser(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit leaves the child without running the exit handlers or flushing the buffers it inherited
  // from the test process.
  if (pid == 0) _exit(becomeOrdinaryUser() ? body() : 125);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

OutputPlace makeOutputPlace(const fs::path& root, bool asOrdinaryUser) {
  OutputPlace place{root / "shared", root / "own", asOrdinaryUser ? OrdinaryUser : geteuid()};
  fs::create_directories(place.shared);
  fs::create_directories(place.own);
  // Anyone may create entries here, but the sticky bit limits removing and renaming to their
  // owners, as in /tmp. The mode is set separately because the umask would cut it at creation.
  chmod(place.shared.c_str(), 01777);
  chmod(place.own.c_str(), 0700);
  // Where the switch cannot be made, the caller skips the run as the ordinary user.
  [[maybe_unused]] const int owned =
      asOrdinaryUser ? chown(place.own.c_str(), OrdinaryUser, OrdinaryGroup) : 0;
  return place;
}

fs::path linkedFile(const OutputPlace& place, const std::string& name) {
  return place.own / ("real-" + name);
}

std::string makeStanding(const OutputPlace& place, Standing standing, const std::string& name,
                         const std::string& oldBytes) {
  const fs::path path = place.shared / name;
  const gid_t group = place.runner == 0 ? 0 : OrdinaryGroup;
  // The bytes are written before the mode is set, since an owner other than root could not open a
  // 0444 file for writing.
  const auto ownedFile = [&](const fs::path& file, mode_t mode, uid_t owner) {
    writeBytes(file, oldBytes);
    if (lchown(file.c_str(), owner, owner == 0 ? 0 : OrdinaryGroup) != 0) return failed("chown");
    if (chmod(file.c_str(), mode) != 0) return failed("chmod");
    return std::string();
  };
  const auto ownLink = [&](const fs::path& to) {
    if (symlink(to.c_str(), path.c_str()) != 0) return failed("symlink");
    // lchown changes the link itself; chown would follow it and fail on a target that does not
    // exist.
    if (lchown(path.c_str(), place.runner, group) != 0) return failed("chown of the link");
    return std::string();
  };
  switch (standing) {
    case Standing::readOnlyFile:
      return ownedFile(path, 0444, place.runner);
    case Standing::othersFile:
      return ownedFile(path, 0644, 0);
    case Standing::namedPipe:
      return mkfifo(path.c_str(), 0666) == 0 ? "" : failed("mkfifo");
    case Standing::device:
      // The numbers of /dev/full, made here: the system's own device is never at stake.
      if (geteuid() != 0) return "making a device needs root";
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? "" : failed("mknod");
    case Standing::danglingLink:
      // Nothing here creates a "none-" file, so the link points nowhere.
      return ownLink(place.own / ("none-" + name));
    case Standing::linkToReadOnly: {
      const std::string made = ownedFile(linkedFile(place, name), 0444, place.runner);
      return made.empty() ? ownLink(linkedFile(place, name)) : made;
    }
    case Standing::ownLinkToFile: {
      const std::string made = ownedFile(linkedFile(place, name), 0644, place.runner);
      return made.empty() ? ownLink(linkedFile(place, name)) : made;
    }
    case Standing::plantedLink: {
      // The victim runs the program as root; the link is planted by the ordinary user.
      if (place.runner != 0) return "the planted link is tested with root as its victim";
      if (const std::string why = whyNoOrdinaryUser(); !why.empty()) return why;
      const std::string made = ownedFile(linkedFile(place, name), 0600, 0);
      if (!made.empty()) return made;
      const std::string target = linkedFile(place, name).string();
      const std::string link = path.string();
      // Run as the ordinary user so that the link belongs to that user, while its target is a root
      // file of mode 0600. A failing symlink returns -1, which arrives as 255.
      const int planted = runAsOrdinaryUser([&] { return symlink(target.c_str(), link.c_str()); });
      return planted == 0 ? "" : "the ordinary user cannot plant a link here";
    }
  }
  return "unknown standing";
}

// Covers the directory's direct entries, keyed by name so that the order of iteration does not
// matter. A root-owned file of mode 0644 holding "abc" becomes "33188 0 abc", the mode in decimal
// with its type bits.
std::map<std::string, std::string> directoryRecord(const fs::path& directory) {
  std::map<std::string, std::string> record;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const fs::path& path = entry.path();
    struct stat status {};
    // lstat describes a link itself, so replacing a link by a file shows up in the record.
    lstat(path.c_str(), &status);
    std::string what = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " ";
    // Only regular files are read: opening a named pipe would wait for a writer. Pipes, devices
    // and directories are recorded by mode and owner alone.
    if (S_ISREG(status.st_mode)) what += readFileBytes(path);
    else if (S_ISLNK(status.st_mode)) what += fs::read_symlink(path).string();
    record[path.filename().string()] = what;
  }
  return record;
}
