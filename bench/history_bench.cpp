// The undo history on a full map: 18000 slots in 1900 Features and 398 labels.
// Targets: an undo and a redo of a whole-map task within 2 ms each (the redraw left out); the
// memory of 200 whole-map steps is reported (within 64 MB). Also reported: what noting a command
// that changed nothing costs (every key of the loop pays it), and what recording a step costs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchmark_map.h"
#include "editor/core/edit_history.h"
#include "editor/editing/conversion.h"
#include "editor/editing/trim.h"

namespace {

constexpr int HistorySteps = 200;
constexpr double Megabyte = 1 << 20;

// The benchmark map with every label in use, spread over the map, and a history that starts there.
struct HistoryBench : BenchEditor {
  HistoryBench() {
    MapDocument& document = editor->document;
    RepeatableRandom random{54321};
    for (int label = 1; label <= MaxLabels; ++label) {
      document.labelText[label] = "TOWN " + std::to_string(label);
      document.labelLat[label] = 39 - static_cast<float>(random.below(1000)) / 400;
      document.labelLon[label] = 78 - static_cast<float>(random.below(1000)) / 400;
      document.labelShowRange[label] = 64;
    }
    document.labelCount = MaxLabels;
    clearHistory(*editor);
  }

  // TASKS Trim to a third of the map's range: about half the points and labels go, and every
  // slot after the first removal moves down.
  void trimAndRecord() {
    MapDocument& document = editor->document;
    const float range = document.header.mapRange;
    document.header.mapRange = range / 3;
    trimPointsToBox(document, mapRangeBox(document.header));
    trimLabelsToRange(document);
    document.header.mapRange = range;
    recordMapChange(*editor);
    removedSlots = MaxPointSlots - document.pointCount;
  }
  int removedSlots = 0;
};

void BM_UndoWholeMapTask(benchmark::State& run) {
  HistoryBench bench;
  bench.trimAndRecord();
  for (auto _ : run) {
    benchmark::DoNotOptimize(stepBack(*bench.editor));
    run.PauseTiming();
    stepForward(*bench.editor);
    run.ResumeTiming();
  }
  run.counters["removedSlots"] = bench.removedSlots;
}
BENCHMARK(BM_UndoWholeMapTask)->Unit(benchmark::kMillisecond);

void BM_RedoWholeMapTask(benchmark::State& run) {
  HistoryBench bench;
  bench.trimAndRecord();
  for (auto _ : run) {
    run.PauseTiming();
    stepBack(*bench.editor);
    run.ResumeTiming();
    benchmark::DoNotOptimize(stepForward(*bench.editor));
  }
  run.counters["removedSlots"] = bench.removedSlots;
}
BENCHMARK(BM_RedoWholeMapTask)->Unit(benchmark::kMillisecond);

// A key whose command changed nothing: the map is compared with the history's copy.
void BM_NoteUnchangedMap(benchmark::State& run) {
  HistoryBench bench;
  for (auto _ : run) benchmark::DoNotOptimize(recordMapChange(*bench.editor));
}
BENCHMARK(BM_NoteUnchangedMap)->Unit(benchmark::kMicrosecond);

// 200 conversions of every point, each one whole-map step; the time is that of recording them
// all, the counters what the history holds then.
void BM_TwoHundredWholeMapSteps(benchmark::State& run) {
  HistoryBench bench;
  Editor& editor = *bench.editor;
  PointConversion conversion;
  conversion.pixelsPerDegree = editor.document.header.pixelsPerDegree;
  conversion.shiftLon = -1 / conversion.pixelsPerDegree;  // one pixel to the right
  for (auto _ : run) {
    run.PauseTiming();
    clearHistory(editor);
    run.ResumeTiming();
    for (int step = 0; step < HistorySteps; ++step) {
      convertPoints(editor.document, conversion, nullptr, nullptr);
      recordMapChange(editor);
    }
  }
  const EditHistory& history = editor.history;
  run.counters["steps"] = history.undoable;
  run.counters["historyMB"] = static_cast<double>(historyBytes(history)) / Megabyte;
  run.counters["stepKB"] = static_cast<double>(history.bytes) / history.count / 1024;
}
BENCHMARK(BM_TwoHundredWholeMapSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
