// The real veldor headless with its COM1 on the real fake_serial, tracing a road from a chart.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

extern char** environ;

namespace {

// fake_serial playing a script in `directory`: its pseudo-terminal's name, and the process,
// which ends when the editor closes the port (or is ended when it does not).
struct FakeSerialRun {
  pid_t pid = -1;
  std::string deviceName;

  FakeSerialRun(const std::filesystem::path& script, const std::filesystem::path& directory) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    const std::string program = TOOLS_BINARY_DIR "/fake_serial";
    const std::string scriptName = script.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(scriptName.c_str()),
                    nullptr};
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c = 0;
    while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') deviceName += c;
    close(out[0]);
  }

  // The exit status, or -1 when it had to be ended after `seconds`.
  int finish(int seconds) {
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; waited < seconds * 100; ++waited) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
  }

  ~FakeSerialRun() { finish(0); }
};

TEST(TabletScenario, TracesARoadFromTabletPressesIntoTheSavedMap) {
  ScratchDirectory dir;
  {
    std::ofstream out(dir.path() / "SMALL.MAP", std::ios::binary);
    out << SmallMap;
  }
  FakeSerialRun tablet(std::filesystem::path(FIXTURE_DIR) / "devices" / "trace.txt", dir.path());
  ASSERT_FALSE(tablet.deviceName.empty());
  // Load; FILES OpenDgtzrCom: the digitizer on COM1 at 8 bits, Enter ends the echo test, four
  // buttons, the upper and lower reference points; the presses, each asked for by a page
  // written in the loop and given time to come; save; quit.
  std::string keys = " C:\\SMALL\nFO\n1\n8\n\n4" "39.5\n77\n" "39\n76.5\n" " ";
  for (int press = 1; press <= 6; ++press)
    keys += "<Text:press" + std::to_string(press) + ".txt><Wait:700>";
  keys += "FSC:\\TRACED.MAP\nQ\n";
  const VeldorRun run = runVeldor(dir.path(), keys, "--com1 '" + tablet.deviceName + "'");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_EQ(tablet.finish(10), 0);
  EXPECT_EQ(readFileBytes(dir.path() / "TRACED.MAP"),
            readFileBytes(std::filesystem::path(FIXTURE_DIR) / "devices" / "traced.map"));
}

}  // namespace
