// Wake-ups of the editor's main loop over an idle second: how often a program that nothing happens
// to gets the processor back. Goal: at most 2 a second. In a window (under X when there is a
// display, else through SDL's dummy video driver, which polls inside SDL; the count is the loop's
// own), and with a serial mouse open on a pseudo-terminal that has sent the first byte of a report
// and then nothing more, both in a window and headless (where a script's long wait keeps the loop
// idle).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "benchmark_map.h"
#include "editor/commands/main_loop.h"
#include "fake_serial/fake_device.h"

namespace {

enum class Setting { window, windowWithMouse, headlessWithMouse };

// Runs idle seconds of the main loop and counts its wake-ups.
void countIdleSeconds(benchmark::State& run, BenchEditor& bench) {
  Platform& platform = *bench.platform;
  double wakeUps = 0, seconds = 0;
  for (auto _ : run) {
    mainLoopTurn(*bench.editor);  // shows what the redraw left, then nothing more happens
    const std::uint64_t before = platform.keyboard.wakeUps;
    const double start = monotonicSeconds();
    while (monotonicSeconds() - start < 1.0) mainLoopTurn(*bench.editor);
    wakeUps += static_cast<double>(platform.keyboard.wakeUps - before);
    seconds += monotonicSeconds() - start;
  }
  run.counters["wakeups_per_second"] = wakeUps / seconds;
}

void BM_IdleSecond(benchmark::State& run, Setting setting) {
  BenchEditor bench;
  Platform& platform = *bench.platform;
  platform.options.programName = "veldor";
  const bool window = setting != Setting::headlessWithMouse;
  if (window) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform.presenter.headless = false;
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
  if (setting != Setting::window) {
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
    bench.editor->state.mouseOpen = true;
    const std::string firstByte = mouseReportBytes(1, 1, false, false).substr(0, 1);
    if (write(device.master, firstByte.data(), firstByte.size()) != 1) {
      run.SkipWithError("the pseudo-terminal took no byte");
      return;
    }
  }
  countIdleSeconds(run, bench);
  if (setting != Setting::window && platform.serial.buffer.size() != 1)
    run.SkipWithError("the report's first byte was lost");
  closeSerial(platform);
  closeFakeDevice(device);
  closeWindow(platform);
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

}  // namespace

BENCHMARK_MAIN();
