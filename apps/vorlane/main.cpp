// VORLANE: converts USGS 1:100,000 DLG files into VIKO map files.
#include <cstdio>
#include <memory>

#include "converter/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  PlatformOptions options;
  const int early = parsePlatformOptions(
      argc, argv, "vorlane", "VORLANE, the USGS DLG to VIKO map converter.", options);
  if (early >= 0) return early;
  int exitStatus = 0;
  std::unique_ptr<Platform> platform = makePlatform(options, exitStatus);
  if (!platform) return exitStatus;
  // The converter's tables are large; keep them off the stack.
  auto converter = std::make_unique<Converter>(*platform);
  const int status = runProgram(*platform, [&](Platform&) { runConverter(*converter); });
  // What ended a failed run, also where a terminal shows it after the window closed.
  if (status != 0 && !converter->failureLine.empty())
    std::fprintf(stderr, "vorlane: %s\n", converter->failureLine.c_str());
  return status;
}
