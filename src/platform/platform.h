#pragma once
// Everything one program run talks to: display, keyboard, serial port, tone, clock and files,
// with the command-line options that chose how they are realised.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/serial_port.h"
#include "platform/tone.h"

struct PlatformOptions {
  std::string programName = "program";  // "veldor" or "vorlane": messages and the window title
  bool headless = false;
  bool silent = false;
  std::string keysFile;          // "-" = standard input
  std::string screenshotFile;
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  int scale = 2;
};

struct Platform {
  PlatformOptions options;
  Display display;
  Keyboard keyboard;
  SerialPort serial;
  Tone tone;
  Clock clock;
  Files files;
  Presenter presenter;
  // The program's error trap: receives every error number. It may return (the failing operation
  // then returns its failure value) or throw to abandon the running command.
  std::function<void(int)> errorHandler;
  int lastError = 0;             // the last number reported, for callers without a handler
  std::string windowCloseKey;    // key given when the window is closed; empty: the program ends
};

// Thrown to end the program with an exit status; caught by runProgram.
struct ProgramExit {
  int status = 0;
};

// Reports an error number to the installed handler (records it in lastError first).
void reportError(Platform& platform, int number);

// Parses the platform options. Returns -1 to go on, or the exit status to end with at once
// (0 after --help / --version, 2 after a bad option, with the message on stderr).
int parsePlatformOptions(int argc, char** argv, std::string_view programName,
                         std::string_view description, PlatformOptions& options);
// A platform for tests or scripting: headless, silent, drives at `directory`, no script.
std::unique_ptr<Platform> makeHeadlessPlatform(const std::string& directory = ".");
// A platform from options: reads the key script (exit status 2 on failure, message on stderr),
// decides headless or window, sets up drives and serial names. Returns nullptr and sets
// `exitStatus` when the program cannot start.
std::unique_ptr<Platform> makePlatform(const PlatformOptions& options, int& exitStatus);
// Runs `program`, catching ProgramExit; writes --screenshot in every case; returns the status.
int runProgram(Platform& platform, const std::function<void(Platform&)>& program);
// Feeds key-script text to a platform (tests); false with `error` on an invalid script.
bool loadKeyScript(Platform& platform, std::string_view text, std::string& error);
