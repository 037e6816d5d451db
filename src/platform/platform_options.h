#pragma once
// The command-line options both programs take: they choose how the platform is realised (the
// programs themselves have no settings on the command line; the editor takes one map name).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --scale: beyond these no display is large enough, or the page is too small to read.
constexpr double MaximumScale = 16;
constexpr double MinimumScale = 0.25;

struct PlatformOptions {
  std::string programName = "program";  // "veldor" or "vorlane": messages and the window title
  bool headless = false;
  bool silent = false;
  std::string keysFile;          // "-" = standard input
  std::string screenshotFile;
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  double scale = 1;           // --scale N: the window's scale, shrunk only where it cannot fit
  bool scaleGiven = false;    // otherwise the window takes its share of the display
  bool takesMapName = false;  // set before parsing: one optional MAP argument is accepted
  std::string mapName;        // the MAP argument as given, "" when none
};

// Parses the platform options. Returns -1 to go on, or the exit status to end with at once
// (0 after --help / --version, 2 after a bad option, with the message on stderr). When it ends
// the program, the --screenshot given is written (the blank start page).
int parsePlatformOptions(int argc, char** argv, std::string_view programName,
                         std::string_view description, PlatformOptions& options);
