#pragma once
// Everything one program run talks to: display, keyboard, serial port, tone, clock and files,
// with the command-line options that chose how they are realised. This file composes the
// services; each lives in its own file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/display.h"
#include "platform/error_numbers.h"
#include "platform/error_sink.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/platform_options.h"
#include "platform/presenter.h"
#include "platform/serial_port.h"
#include "platform/tone.h"

struct Platform {
  PlatformOptions options;
  Display display;
  Keyboard keyboard;
  SerialPort serial;
  Tone tone;
  Clock clock;
  Files files;
  Presenter presenter;
  HostMouse hostMouse;           // clicks and wheel turns for a program that follows them
  ErrorSink errors;              // the program's error trap and the last number reported
  std::string windowCloseKey;    // a window close where the program waits for a command (no key
                                 // elsewhere); empty: a close ends the program at once
};

// Thrown to end the program with an exit status; caught by runProgram.
struct ProgramExit {
  int status = 0;
};

// Reports an error number to the program's error trap (records it in errors.lastError first).
inline void reportError(Platform& platform, int number) { reportError(platform.errors, number); }

// Whether a person can look at the page and answer it: a window shows it, to be pumped while
// long work runs and waited at when a run fails. Headless, nobody can.
inline bool someoneWatches(const Platform& platform) { return platform.presenter.backend->watched; }

// How a program shows its page and sounds its tones when it is not headless: the window programs
// give the window library's WindowPresenter and AudioQueueTone. Without them a program runs
// headless only.
struct WindowBackends {
  const PresenterBackend* presenter = nullptr;
  const ToneBackend* tone = nullptr;
};

// A platform for tests or scripting: headless, silent, drives at `directory`, no script.
std::unique_ptr<Platform> makeHeadlessPlatform(const std::string& directory = ".");
// A platform from options: reads the key script (exit status 2 on failure, message on stderr),
// decides headless or window (opening the window through `window`), sets up drives and serial
// names. Returns nullptr and sets `exitStatus` when the program cannot start.
std::unique_ptr<Platform> makePlatform(const PlatformOptions& options, int& exitStatus,
                                       const WindowBackends& window = {});
// Runs `program`, catching ProgramExit; writes --screenshot in every case; returns the status.
int runProgram(Platform& platform, const std::function<void(Platform&)>& program);
// Feeds key-script text to a platform (tests); false with `error` on an invalid script.
bool loadKeyScript(Platform& platform, std::string_view text, std::string& error);
