// Wake-ups of the editor's main loop over an idle second in a window: how often a program that
// nothing happens to gets the processor back. Goal: at most 2 a second. Under X when there is a
// display, else through SDL's dummy video driver (which polls inside SDL; the count is the
// loop's own).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "editor/commands/main_loop.h"
#include "benchmark_map.h"

namespace {

void BM_IdleSecondInAWindow(benchmark::State& run) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "dummy", 1);
  BenchEditor bench;
  Platform& platform = *bench.platform;
  platform.options.programName = "veldor";
  platform.presenter.headless = false;
  if (!openWindow(platform)) {
    run.SkipWithError("no window could be opened");
    return;
  }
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
  closeWindow(platform);
}
BENCHMARK(BM_IdleSecondInAWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
