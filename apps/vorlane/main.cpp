// VORLANE: converts USGS 1:100,000 DLG files into VIKO map files.
#include <cstdio>
#include <memory>

#include "converter/run.h"
#include "platform/platform.h"
#include "platform/sdl_window.h"

int main(int argc, char** argv) {
  PlatformOptions options;
  const int early = parsePlatformOptions(
      argc, argv, "vorlane", "VORLANE, the USGS DLG to VIKO map converter.", options);
  if (early >= 0) return early;
  int exitStatus = 0;
  std::unique_ptr<Platform> platform = makePlatform(options, exitStatus, SdlWindowBackends);
  if (!platform) return exitStatus;
  // The converter's tables are large; keep them off the stack.
  auto converter = std::make_unique<Converter>(*platform);
  // What ended a failed run goes to standard error as the run ends, before the window closes:
  // whatever befalls the window's closing, the reason has been said.
  return runProgram(*platform, [&](Platform&) {
    try {
      runConverter(*converter);
    } catch (const ProgramExit& exit) {
      if (exit.status != 0 && !converter->failureLine.empty())
        std::fprintf(stderr, "vorlane: %s\n", converter->failureLine.c_str());
      throw;
    }
  });
}
