#pragma once
// The command-line options both programs take: they choose how the platform is realised (the
// programs themselves have no settings on the command line; the editor takes one map name).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int MaximumScale = 16;  // --scale: beyond this no display is large enough
constexpr int LargestFittedScale = 2;  // without --scale: the largest scale tried

struct PlatformOptions {
  std::string programName = "program";  // "veldor" or "vorlane": messages and the window title
  bool headless = false;
  bool silent = false;
  std::string keysFile;          // "-" = standard input
  std::string screenshotFile;
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  int scale = LargestFittedScale;  // the window's scale, or the largest one tried to fit
  bool scaleGiven = false;         // --scale N forces N; otherwise the window fits the display
  bool takesMapName = false;       // set before parsing: one optional MAP argument is accepted
  std::string mapName;             // the MAP argument as given, "" when none
};

// Parses the platform options. Returns -1 to go on, or the exit status to end with at once
// (0 after --help / --version, 2 after a bad option, with the message on stderr). When it ends
// the program, the --screenshot given is written (the blank start page).
int parsePlatformOptions(int argc, char** argv, std::string_view programName,
                         std::string_view description, PlatformOptions& options);
