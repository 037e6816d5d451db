// Speed of the map page on a full store: 18000 used slots in 1900 features spread over the
// view. Targets: a full redraw within 2 ms, a cursor readout within 50 us, a search that finds
// nothing (all 21 passes) within 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "editor/core/editor.h"
#include "editor/core/map_drawing.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"

namespace {

constexpr int FeatureCount = MaxFeatureNames - 1;  // plus the end text: a full name list

struct BenchEditor {
  std::unique_ptr<Platform> platform = std::make_unique<Platform>();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);

  BenchEditor() {
    resetDisplay(platform->display);
    platform->tone.silent = true;
    MapDocument& document = editor->document;
    MapHeader& header = document.header;
    header.originLat = 40;
    header.originLon = 80;
    header.pixelsPerDegree = 240;
    header.mapCentreLat = 40 - 500.0f / 240;
    header.mapCentreLon = 80 - 756.0f / 240;
    header.mapRange = 125;

    // Features of eight or nine points wandering over X 400..1100, Y 250..750.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int span) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(span));
    };
    const int pointSlots = MaxPointSlots - 1 - FeatureCount;
    int slot = 0;
    for (int feature = 1; feature <= FeatureCount; ++feature) {
      document.x[++slot] = 0;
      document.y[slot] = static_cast<std::int16_t>(1 + feature % 15);
      document.featureNames[feature] = "Road";
      int x = 400 + next(700);
      int y = 250 + next(500);
      const int points = pointSlots / FeatureCount + (feature <= pointSlots % FeatureCount);
      for (int point = 0; point < points; ++point) {
        x = std::clamp(x + next(61) - 30, 400, 1100);
        y = std::clamp(y + next(61) - 30, 250, 750);
        document.x[++slot] = static_cast<std::int16_t>(x);
        document.y[slot] = static_cast<std::int16_t>(y);
      }
    }
    document.x[++slot] = 0;
    document.y[slot] = 0;
    document.featureNames[FeatureCount + 1] = "Labels begin here";
    document.pointCount = slot;
    document.featureNameCount = FeatureCount + 1;

    EditorState& state = editor->state;
    state.currentPoint = 2;
    state.currentFeature = 1;
    setViewForMap(*editor);
    redrawMap(*editor);
  }
};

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
