// Speed of the map page on a full store: 18000 used slots in 1900 features spread over the
// view. Targets: a full redraw within 2 ms, a cursor readout within 50 us, a cursor move by an
// arrow, a digit key or a click through the main loop within 0.1 ms, a search that finds nothing
// (all 21 passes) within 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "benchmark_map.h"
#include "editor/commands/main_loop.h"
#include "editor/core/point_navigation.h"
#include "editor/core/status_lines.h"

namespace {

void BM_RedrawMap(benchmark::State& run) {
  BenchEditor bench;
  for (auto _ : run) {
    redrawMap(*bench.editor);
    benchmark::DoNotOptimize(bench.platform->display.pages[1].pixels.data());
  }
  run.counters["slots"] = static_cast<double>(bench.editor->document.pointCount);
}
BENCHMARK(BM_RedrawMap)->Unit(benchmark::kMillisecond);

void BM_CursorReadout(benchmark::State& run) {
  BenchEditor bench;
  Cursor& cursor = bench.editor->cursor;
  const float step = 4 / bench.editor->view.screenPerDegree;
  int move = 0;
  for (auto _ : run) {
    cursor.cursorLat += (move++ & 1) ? step : -step;
    showCursorReadout(*bench.editor);
  }
}
BENCHMARK(BM_CursorReadout)->Unit(benchmark::kMicrosecond);

// One main-loop turn taking a move of the key script, which goes back and forth between two
// places; the script starts again from its first move when used up.
void BM_CursorMove(benchmark::State& run, const char* moves) {
  BenchEditor bench;
  std::string script, error;
  for (int repeat = 0; repeat < 100; ++repeat) script += moves;
  if (!loadKeyScript(*bench.platform, script, error)) {
    run.SkipWithError(error.c_str());
    return;
  }
  KeyScript& keys = bench.platform->keyboard.script;
  for (auto _ : run) {
    if (keys.next == keys.steps.size()) keys.next = 0;
    mainLoopTurn(*bench.editor);
  }
}
BENCHMARK_CAPTURE(BM_CursorMove, Arrow, "<Up><Down>")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CursorMove, Digit, "82")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CursorMove, Click, "<Click:300,200><Click:340,150>")
    ->Unit(benchmark::kMicrosecond);

void BM_SearchFindingNothing(benchmark::State& run) {
  BenchEditor bench;
  Editor& editor = *bench.editor;
  // Map pixel (200, 100): more than 30 map pixels from every point.
  const LatLon place = mapPixelToDegrees(editor, 200, 100);
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
  for (auto _ : run) {
    editor.state.turn.lastCommand = "\r";
    editor.state.selection.searchStartFeature = 0;
    editor.state.selection.searchStartPoint = 1;
    searchNearestPoint(editor);
    if (editor.state.selection.currentPoint != 2) run.SkipWithError("the search found a point");
  }
}
BENCHMARK(BM_SearchFindingNothing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
