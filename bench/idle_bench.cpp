// Wake-ups of the editor's main loop over an idle second: how often a program that nothing happens
// to gets the processor back. Goal: at most 2 a second. In a window (under X when there is a
// display, else through SDL's dummy video driver, which polls inside SDL; the loop's count is its
// own), with a serial mouse open on a pseudo-terminal that has sent the first byte of a report
// and then nothing more, both in a window and headless (where a script's long wait keeps the loop
// idle), and in a window after a beep (through SDL's dummy audio driver unless SDL_AUDIODRIVER
// names another), once the sound has played out. "thread_wakeups_per_second" counts every thread
// of the program going to sleep, SDL's included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchmark_map.h"
#include "editor/commands/main_loop.h"
#include "fake_serial/fake_device.h"
#include "platform/sdl_presenter.h"
#include "platform/sdl_tone.h"

namespace {

enum class Setting { window, windowWithMouse, headlessWithMouse, windowAfterABeep };

// The times the program's threads have gone to sleep so far (their voluntary context switches):
// each is a later wake-up, whichever thread it is, SDL's own included.
double processSleeps() {
  double sleeps = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string field;
    double count = 0;
    while (status >> field) {
      if (field == "voluntary_ctxt_switches:" && status >> count) sleeps += count;
    }
  }
  return sleeps;
}

// Runs idle seconds of the main loop and counts its wake-ups.
void countIdleSeconds(benchmark::State& run, BenchEditor& bench) {
  Platform& platform = *bench.platform;
  double wakeUps = 0, sleeps = 0, seconds = 0;
  for (auto _ : run) {
    mainLoopTurn(*bench.editor);  // shows what the redraw left, then nothing more happens
    const std::uint64_t before = platform.keyboard.wakeUps;
    const double sleepsBefore = processSleeps();
    const double start = monotonicSeconds();
    while (monotonicSeconds() - start < 1.0) mainLoopTurn(*bench.editor);
    wakeUps += static_cast<double>(platform.keyboard.wakeUps - before);
    sleeps += processSleeps() - sleepsBefore;
    seconds += monotonicSeconds() - start;
  }
  run.counters["wakeups_per_second"] = wakeUps / seconds;
  run.counters["thread_wakeups_per_second"] = sleeps / seconds;
}

void BM_IdleSecond(benchmark::State& run, Setting setting) {
  BenchEditor bench;
  Platform& platform = *bench.platform;
  platform.options.programName = "veldor";
  const bool window = setting != Setting::headlessWithMouse;
  if (window) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform.presenter.backend = &WindowPresenter;
    if (!openWindow(platform)) {
      run.SkipWithError("no window could be opened");
      return;
    }
  } else {
    std::string error;
    if (!loadKeyScript(platform, "<Wait:3600000>", error)) {
      run.SkipWithError(error.c_str());
      return;
    }
  }
  FakeDevice device;
  const bool mouse = setting == Setting::windowWithMouse || setting == Setting::headlessWithMouse;
  if (mouse) {
    std::string error;
    if (!openFakeDevice(device, error)) {
      run.SkipWithError(error.c_str());
      return;
    }
    platform.options.com1 = device.slaveName;
    if (!openSerial(platform, "COM1:1200,N,7,1,CS0,DS0,CD0")) {
      run.SkipWithError("the pseudo-terminal could not be opened as COM1");
      return;
    }
    bench.editor->state.devices.mouseOpen = true;
    const std::string firstByte = mouseReportBytes(1, 1, false, false).substr(0, 1);
    if (write(device.master, firstByte.data(), firstByte.size()) != 1) {
      run.SkipWithError("the pseudo-terminal took no byte");
      return;
    }
  }
  if (setting == Setting::windowAfterABeep) {
    platform.tone.backend = &AudioQueueTone;
    bell(platform);
    const double start = monotonicSeconds();
    while (monotonicSeconds() - start < AudioReleaseSeconds + 0.5) mainLoopTurn(*bench.editor);
  }
  countIdleSeconds(run, bench);
  if (mouse && platform.serial.buffer.size() != 1)
    run.SkipWithError("the report's first byte was lost");
  closeSerial(platform);
  closeFakeDevice(device);
  closeWindow(platform);
  closeTone(platform.tone);
}
BENCHMARK_CAPTURE(BM_IdleSecond, InAWindow, Setting::window)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleSecond, InAWindowWithASerialMouse, Setting::windowWithMouse)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleSecond, HeadlessWithASerialMouse, Setting::headlessWithMouse)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleSecond, InAWindowAfterABeep, Setting::windowAfterABeep)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
