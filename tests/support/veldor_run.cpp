#include "support/veldor_run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

VeldorRun runVeldor(const std::filesystem::path& directory, std::string_view keyScript) {
  VeldorRun run;
  const std::filesystem::path script = directory / "keys.txt";
  const std::filesystem::path errors = directory / "stderr.txt";
  run.screenshot = directory / "screen.png";
  {
    std::ofstream out(script, std::ios::binary);
    out << keyScript;
  }
  const std::string command = "cd '" + directory.string() + "' && '" VELDOR_BINARY
                              "' --headless --keys '" + script.string() + "' --drive C='" +
                              directory.string() + "' --screenshot '" + run.screenshot.string() +
                              "' </dev/null >/dev/null 2>'" + errors.string() + "'";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errors, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.errorOutput = text.str();
  return run;
}
