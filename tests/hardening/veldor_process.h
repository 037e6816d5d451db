#pragma once
// The real veldor program started headless in a child process, for the tests that stop, trace
// or kill it while it runs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Starts veldor headless in `directory` (drive C: too) on the key script `script`, its standard
// streams on /dev/null. `inChild` runs in the child just before the program starts; it may end
// the child.
inline pid_t startHeadlessVeldor(const std::filesystem::path& directory,
                                 const std::filesystem::path& script,
                                 const std::function<void()>& inChild = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (inChild) inChild();
    const std::string drive = "C=" + directory.string();
    execl(VELDOR_BINARY, "veldor", "--headless", "--keys", script.c_str(), "--drive",
          drive.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The child's exit status, or -1 when a signal ended it.
inline int waitFor(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
