#pragma once
// Runs the real veldor binary headless on a key script, with drive C: (and the start directory)
// at a given directory; writes a screenshot beside the script.
#include <filesystem>
#include <string>
#include <string_view>

struct VeldorRun {
  int status = -1;                    // the program's exit status
  std::filesystem::path screenshot;   // the PNG written when it ended
  std::string errorOutput;            // what it wrote on stderr
};

// `options`: more command-line options, already quoted for the shell (for example a --com1).
VeldorRun runVeldor(const std::filesystem::path& directory, std::string_view keyScript,
                    std::string_view options = "");
