#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/png_writer.h"

namespace {

constexpr const char* ProgramVersion = "2.3";
constexpr int MaximumScale = 16;

void printHelp(std::string_view programName, std::string_view description) {
  std::string name(programName);
  std::printf(
      "Usage: %s [options]\n"
      "%.*s\n"
      "\n"
      "Options (they choose how the platform is realised; the program has no settings here):\n"
      "  --headless          no window and no sound; everything is drawn into memory\n"
      "  --keys FILE         take the key strokes from FILE, a key script ('-' = standard input);\n"
      "                      headless without --keys, the script is read from standard input\n"
      "  --screenshot FILE   when the program ends, for whatever reason, write the visible page\n"
      "                      as a PNG\n"
      "  --drive X=DIR       DOS drive X (A-Z) means directory DIR; repeatable. Default: every\n"
      "                      drive is the directory the program was started in\n"
      "  --com1 DEV          the serial device behind COM1 (default /dev/ttyS0)\n"
      "  --com2 DEV          the serial device behind COM2 (default /dev/ttyS1)\n"
      "  --scale N           window size N x 640 by N x 480 (default 2)\n"
      "  --silent            no sound (tones are still recorded)\n"
      "  --help              show this help and end\n"
      "  --version           show the version and end\n"
      "\n"
      "Without a display (no DISPLAY or WAYLAND_DISPLAY), --headless is implied when a key\n"
      "script is given.\n"
      "\n"
      "Key scripts: every character is one key; a line break is Enter; <NAME> is a special key\n"
      "(<Enter> <CtrlEnter> <Esc> <Bksp> <Tab> <Space> <Lt> <F1>..<F10> <S-F1> <C-F1> <A-F1>\n"
      "<A-A>..<A-Z> <Home> <Up> <PgUp> <Left> <Right> <End> <Down> <PgDn> <Ins> <Del> <C-Left>\n"
      "<C-Right> <C-End> <C-PgDn> <C-Home> <C-PgUp>) or a directive: <Shot:PATH> writes the\n"
      "visible page as a PNG, <Text:PATH> its text cells as UTF-8, <Wait:MS> delivers no key for\n"
      "MS milliseconds.\n"
      "\n"
      "Exit status: 0 ended normally, 1 a failure ended it, 2 bad options or an unreadable key\n"
      "script, 3 the key script ran out while the program waited for a key (headless).\n",
      name.c_str(), static_cast<int>(description.size()), description.data());
}

int badOption(std::string_view programName, const std::string& message) {
  const std::string name(programName);
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), message.c_str(), name.c_str());
  return 2;
}

bool readScale(const std::string& text, int& scale) {
  if (text.empty() || text.size() > 3) return false;
  for (const char digit : text) {
    if (!std::isdigit(static_cast<unsigned char>(digit))) return false;
  }
  scale = std::stoi(text);
  return scale >= 1 && scale <= MaximumScale;
}

bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::string currentDirectory() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

// Reads the key script from FILE or, for "-", standard input.
bool readKeyScriptText(const std::string& source, std::string& text, std::string& error) {
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      error = "cannot read the key script from standard input";
      return false;
    }
    return true;
  }
  std::ifstream file(source, std::ios::binary);
  if (!file) {
    error = "cannot read the key script '" + source + "': " + std::strerror(errno);
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) {
    error = "cannot read the key script '" + source + "'";
    return false;
  }
  text = contents.str();
  return true;
}

// --screenshot is written however the program ends, also when it never got to run: then it
// shows the blank start page.
void writeStartPageScreenshot(const std::string& programName, const std::string& path) {
  if (path.empty()) return;
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  if (!writeVisiblePagePng(*display, path)) {
    std::fprintf(stderr, "%s: cannot write the screenshot '%s'\n", programName.c_str(),
                 path.c_str());
  }
}

// The value of the last well-formed --screenshot among the arguments, so that a command line
// with a bad option still gets its screenshot.
std::string screenshotArgument(int argc, char** argv) {
  constexpr std::string_view Joined = "--screenshot=";
  std::string path;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--screenshot" && index + 1 < argc) {
      path = argv[++index];
    } else if (argument.starts_with(Joined)) {
      path = std::string(argument.substr(Joined.size()));
    }
  }
  return path;
}

std::unique_ptr<Platform> cannotStart(const PlatformOptions& options, const std::string& message,
                                      int status, int& exitStatus) {
  std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), message.c_str());
  writeStartPageScreenshot(options.programName, options.screenshotFile);
  exitStatus = status;
  return nullptr;
}

}  // namespace

void reportError(Platform& platform, int number) {
  platform.lastError = number;
  if (platform.errorHandler) platform.errorHandler(number);
}

namespace {

int readPlatformOptions(int argc, char** argv, std::string_view programName,
                        std::string_view description, PlatformOptions& options) {
  options.programName = std::string(programName);
  for (int index = 1; index < argc; ++index) {
    std::string option = argv[index];
    std::string value;
    bool valueGiven = false;
    // "--name=value" and "--name value" both work for the options that take a value.
    if (const auto equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      valueGiven = true;
    }
    const auto takeValue = [&](std::string& target) {
      if (!valueGiven) {
        if (index + 1 >= argc) return false;
        value = argv[++index];
      }
      target = value;
      return true;
    };
    const auto needsNoValue = [&] { return !valueGiven; };

    if (option == "--help" && needsNoValue()) {
      printHelp(programName, description);
      return 0;
    }
    if (option == "--version" && needsNoValue()) {
      std::printf("%s %s\n", options.programName.c_str(), ProgramVersion);
      return 0;
    }
    if (option == "--headless" && needsNoValue()) {
      options.headless = true;
    } else if (option == "--silent" && needsNoValue()) {
      options.silent = true;
    } else if (option == "--keys" || option == "--screenshot" || option == "--com1" ||
               option == "--com2") {
      std::string& target = option == "--keys"         ? options.keysFile
                            : option == "--screenshot" ? options.screenshotFile
                            : option == "--com1"       ? options.com1
                                                       : options.com2;
      if (!takeValue(target)) return badOption(programName, option + " needs a value");
      if (target.empty()) return badOption(programName, option + " needs a non-empty value");
    } else if (option == "--scale") {
      std::string text;
      if (!takeValue(text)) return badOption(programName, "--scale needs a value");
      if (!readScale(text, options.scale)) {
        return badOption(programName, "--scale wants a whole number from 1 to " +
                                          std::to_string(MaximumScale) + ", not '" + text + "'");
      }
    } else if (option == "--drive") {
      std::string text;
      if (!takeValue(text)) return badOption(programName, "--drive needs a value X=DIR");
      const bool letter =
          text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == '=';
      if (!letter) {
        return badOption(programName,
                         "--drive wants X=DIR with a drive letter A-Z, not '" + text + "'");
      }
      const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      options.drives.emplace_back(drive, text.substr(2));
    } else if (option.rfind("-", 0) == 0) {
      return badOption(programName, "unknown option '" + std::string(argv[index]) + "'");
    } else {
      return badOption(programName, "unexpected argument '" + option + "'");
    }
  }
  return -1;
}

}  // namespace

int parsePlatformOptions(int argc, char** argv, std::string_view programName,
                         std::string_view description, PlatformOptions& options) {
  const int status = readPlatformOptions(argc, argv, programName, description, options);
  if (status >= 0) {
    writeStartPageScreenshot(std::string(programName), screenshotArgument(argc, argv));
  }
  return status;
}

std::unique_ptr<Platform> makeHeadlessPlatform(const std::string& directory) {
  auto platform = std::make_unique<Platform>();
  platform->options.headless = true;
  platform->options.silent = true;
  resetDisplay(platform->display);
  platform->presenter.headless = true;
  platform->tone.silent = true;
  std::error_code error;
  const std::filesystem::path start = std::filesystem::absolute(directory, error);
  platform->files.drives.startDirectory = error ? directory : start.lexically_normal().string();
  return platform;
}

std::unique_ptr<Platform> makePlatform(const PlatformOptions& options, int& exitStatus) {
  auto platform = std::make_unique<Platform>();
  platform->options = options;
  resetDisplay(platform->display);

  // Drives: given ones made absolute against the start directory, the rest left empty (= start).
  DriveTable& drives = platform->files.drives;
  drives.startDirectory = currentDirectory();
  for (const auto& [letter, directory] : options.drives) {
    std::filesystem::path path(directory);
    if (path.is_relative()) path = std::filesystem::path(drives.startDirectory) / path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return cannotStart(options,
                         std::string("--drive ") + letter + "=" + directory + ": not a directory",
                         2, exitStatus);
    }
    drives.directories[letter - 'A'] = path.lexically_normal().string();
  }

  const bool displayFound = hasDisplay();
  const bool headless = options.headless || (!displayFound && !options.keysFile.empty());
  if (!headless && !displayFound) {
    return cannotStart(options,
                       "no display found (DISPLAY and WAYLAND_DISPLAY are not set); to run "
                       "without a window give a key script: --headless --keys FILE (see --help)",
                       2, exitStatus);
  }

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

  platform->options.headless = headless;
  platform->tone.silent = headless || options.silent;
  platform->presenter.headless = headless;
  platform->presenter.scale = options.scale;
  if (!headless && !openWindow(*platform)) {
    writeStartPageScreenshot(options.programName, options.screenshotFile);
    exitStatus = 1;
    return nullptr;
  }
  exitStatus = 0;
  return platform;
}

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
  if (!screenshot.empty() && !writeVisiblePagePng(platform.display, screenshot)) {
    std::fprintf(stderr, "%s: cannot write the screenshot '%s'\n", name, screenshot.c_str());
  }
  closeWindow(platform);
  closeSerial(platform);
  closeTone(platform.tone);
  return status;
}

bool loadKeyScript(Platform& platform, std::string_view text, std::string& error) {
  KeyScript script;
  if (!parseKeyScript(text, script, error)) return false;
  script.loaded = true;
  script.next = 0;
  platform.keyboard.script = std::move(script);
  return true;
}
