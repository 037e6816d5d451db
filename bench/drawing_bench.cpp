// Speed of the map page on a full store: 18000 used slots in 1900 features spread over the
// view. Targets: a full redraw within 2 ms, a cursor readout within 50 us, a search that finds
// nothing (all 21 passes) within 20 ms.
#include <benchmark/benchmark.h>

#include "benchmark_map.h"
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

void BM_SearchFindingNothing(benchmark::State& run) {
  BenchEditor bench;
  Editor& editor = *bench.editor;
  // Map pixel (200, 100): more than 30 map pixels from every point.
  const LatLon place = mapPixelToDegrees(editor, 200, 100);
  editor.cursor.cursorLon = place.lon;
  editor.cursor.cursorLat = place.lat;
  for (auto _ : run) {
    editor.state.lastCommand = "\r";
    editor.state.searchStartFeature = 0;
    editor.state.searchStartPoint = 1;
    searchNearestPoint(editor);
    if (editor.state.currentPoint != 2) run.SkipWithError("the search found a point");
  }
}
BENCHMARK(BM_SearchFindingNothing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
