/*
 * Writes the key script, runs the program through the shell inside the given directory, and
 * collects its exit status and its stderr from files there.
 */
#include "support/veldor_run.h"

#include <cstdlib>
#include <fstream>

#include <sys/wait.h>

#include "support/file_bytes.h"

VeldorRun runVeldor(const std::filesystem::path& directory, std::string_view keyScript,
                    std::string_view options) {
  VeldorRun run;
  const std::filesystem::path script = directory / "keys.txt";
  const std::filesystem::path errors = directory / "stderr.txt";
  run.screenshot = directory / "screen.png";
  {
    // The inner block closes the stream, so the script is fully on disk before the program starts.
    std::ofstream out(script, std::ios::binary);
    out << keyScript;
  }
  const std::string command = "cd '" + directory.string() + "' && '" VELDOR_BINARY
                              "' --headless --keys '" + script.string() + "' --drive C='" +
                              directory.string() + "' --screenshot '" + run.screenshot.string() +
                              "' " + std::string(options) + " </dev/null >/dev/null 2>'" +
                              errors.string() + "'";
  const int raw = std::system(command.c_str());
  // system() returns a wait status, not the exit code, so it has to be unpacked: on Linux an exit
  // with 3 arrives as 768. A shell that did not exit normally gives -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.errorOutput = readFileBytes(errors);
  return run;
}
