// VELDOR: the interactive editor for VIKO map files.
#include <memory>

#include "editor/commands/start_up.h"
#include "platform/platform.h"
#include "platform/sdl_window.h"

// Parses the command line, makes the platform, then runs the editor inside runProgram, whose
// result becomes the exit status; either earlier step can end the program first.
int main(int argc, char** argv) {
  PlatformOptions options;
  options.takesMapName = true;
  const int early = parsePlatformOptions(argc, argv, "veldor",
                                         "VELDOR, the editor for VIKO vector map files.", options);
  // A negative value means carry on; zero or above is already the exit status.
  if (early >= 0) return early;
  int exitStatus = 0;
  std::unique_ptr<Platform> platform = makePlatform(options, exitStatus, SdlWindowBackends);
  if (!platform) return exitStatus;
  platform->windowCloseKey = "Q";
  return runProgram(*platform, [&options](Platform& running) {
    auto editor = std::make_unique<Editor>(running);
    // Set before startEditor, the last call made on this editor.
    editor->state.files.mapArgument = options.mapName;
    startEditor(*editor);
  });
}
