/*
 * Builds the Platform a program runs on and carries that program through to its exit status.
 * makePlatform settles the drives, then chooses between headless and a window, then loads the key
 * script and opens the window last, so a bad option or script is reported before any window
 * appears. A failed start returns null with the status set. runProgram turns whatever the program
 * throws into a status and then does the closing work in a fixed order.
 */
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "platform/png_writer.h"

namespace {

// A variable that is set but empty counts as no display.
bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Falls back to "." when the working directory cannot be read, for example because it was removed.
std::string currentDirectory() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

// Returns null so that makePlatform can hand the result straight back; the screenshot is requested
// here because runProgram, which writes it otherwise, is never reached.
std::unique_ptr<Platform> cannotStart(const PlatformOptions& options, const std::string& message,
                                      int status, int& exitStatus) {
  std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), message.c_str());
  writeStartPageScreenshot(options.programName, options.screenshotFile);
  exitStatus = status;
  return nullptr;
}

}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(const std::string& directory) {
  auto platform = std::make_unique<Platform>();
  platform->options.headless = true;
  platform->options.silent = true;
  resetDisplay(platform->display);
  std::error_code error;
  const std::filesystem::path start = std::filesystem::absolute(directory, error);
  platform->files.drives.startDirectory = error ? directory : start.lexically_normal().string();
  return platform;
}

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options, int& exitStatus,
                                       const WindowBackends& window) {
  auto platform = std::make_unique<Platform>();
  platform->options = options;
  resetDisplay(platform->display);

  // Drives: given ones made absolute against the start directory, the rest left empty (= start).
  DriveTable& drives = platform->files.drives;
  drives.startDirectory = currentDirectory();
  for (const auto& [letter, directory] : options.drives) {
    std::filesystem::path path(directory);
    // Joined to the start directory now, so a later change of the working directory does not move
    // the drive.
    if (path.is_relative()) path = std::filesystem::path(drives.startDirectory) / path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return cannotStart(options,
                         std::string("--drive ") + letter + "=" + directory + ": not a directory",
                         2, exitStatus);
    }
    // The letter must already be upper case A to Z, as the option parser delivers it: 'C' gives
    // index 2. A letter given twice keeps the last directory.
    drives.directories[letter - 'A'] = path.lexically_normal().string();
  }

  const bool displayFound = hasDisplay();
  // A named key script without a display implies headless; with neither, the next test refuses to
  // start.
  const bool headless = options.headless || (!displayFound && !options.keysFile.empty());
  if (!headless && !displayFound) {
    return cannotStart(options,
                       "no display found (DISPLAY and WAYLAND_DISPLAY are not set); to run "
                       "without a window give a key script: --headless --keys FILE (see --help)",
                       2, exitStatus);
  }
  if (!headless && !window.presenter) {
    return cannotStart(options, "this program has no window: run it with --headless", 2,
                       exitStatus);
  }

  // Headless input comes only from a script, so standard input is read when none is named. With a
  // window, a script is read only if one was named.
  if (headless || !options.keysFile.empty()) {
    const std::string source = options.keysFile.empty() ? "-" : options.keysFile;
    std::string text, error;
    if (!readKeyScriptText(source, text, error)) return cannotStart(options, error, 2, exitStatus);
    if (!loadKeyScript(*platform, text, error)) {
      const std::string shownSource = source == "-" ? "standard input" : "'" + source + "'";
      return cannotStart(options, "invalid key script " + shownSource + ": " + error, 2,
                         exitStatus);
    }
  }

  // Stores the decision, which may differ from the option copied in above.
  platform->options.headless = headless;
  if (!headless) {
    platform->presenter.backend = window.presenter;
    if (!options.silent && window.tone) platform->tone.backend = window.tone;
  }
  platform->presenter.scale = options.scale;
  platform->presenter.fitToScreen = !options.scaleGiven;
  if (!openWindow(*platform)) {
    writeStartPageScreenshot(options.programName, options.screenshotFile);
    exitStatus = 1;
    return nullptr;
  }
  exitStatus = 0;
  return platform;
}

// ProgramExit does not derive from std::exception, so without its own handler its status would be
// lost to the catch-all and become 1.
int runProgram(Platform& platform, const std::function<void(Platform&)>& program) {
  const char* name = platform.options.programName.c_str();
  int status = 0;
  try {
    program(platform);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", name, failure.what());
    status = 1;
  } catch (...) {
    std::fprintf(stderr, "%s: ended by an unexpected failure\n", name);
    status = 1;
  }
  finishKeyScript(platform);
  const std::string& screenshot = platform.options.screenshotFile;
  // A screenshot that cannot be written is reported but leaves the status as it was.
  if (!screenshot.empty() && !writeVisiblePagePng(platform.display, screenshot)) {
    std::fprintf(stderr, "%s: cannot write the screenshot '%s'\n", name, screenshot.c_str());
  }
  closeWindow(platform);
  closeSerial(platform);
  closeTone(platform.tone);
  return status;
}

bool loadKeyScript(Platform& platform, std::string_view text, std::string& error) {
  // Parsed into a local first, so an invalid text leaves the platform's present script untouched.
  KeyScript script;
  if (!parseKeyScript(text, script, error)) return false;
  script.loaded = true;
  script.next = 0;
  platform.keyboard.script = std::move(script);
  return true;
}
