// VORLANE: converts USGS 1:100,000 DLG files into VIKO map files.
#include <memory>

#include "converter/converter.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  PlatformOptions options;
  const int early = parsePlatformOptions(
      argc, argv, "vorlane", "VORLANE, the USGS DLG to VIKO map converter.", options);
  if (early >= 0) return early;
  int exitStatus = 0;
  std::unique_ptr<Platform> platform = makePlatform(options, exitStatus);
  if (!platform) return exitStatus;
  return runProgram(*platform, [](Platform& p) {
    // The converter's tables are large; keep them off the stack.
    auto converter = std::make_unique<Converter>(p);
    runConverter(*converter);
  });
}
