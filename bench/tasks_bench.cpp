// Speed of the whole-map tasks on a full map: 18000 slots in about 1900 Features and 398 labels.
// Targets: trim, clear single points, scrunch and join within 2 ms each (the closing redraw
// left out); reading an 18000-slot map file for an import within 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "benchmark_map.h"
#include "editor/editing/import.h"
#include "editor/editing/scrunch_join.h"
#include "editor/editing/trim.h"
#include "map/map_codec.h"

namespace {

// Features of about eight points over X 300..1200, Y 200..800 around a range box of
// X 450..1050, Y 333..667 (about half the points lie outside it). Every fourth Feature starts
// where the one before ends in its colour (a join), every tenth has a single point (a fold),
// and runs of three are straight (for the slope filter).
void fillTaskMap(MapDocument& document) {
  MapHeader& header = document.header;
  header.originLat = 40;
  header.originLon = 80;
  header.pixelsPerDegree = 240;
  header.mapCentreLat = 40 - 500.0f / 240;
  header.mapCentreLon = 80 - 750.0f / 240;
  header.mapRange = 41.6667f;
  header.formatLine = "ASCII";

  RepeatableRandom random{12345};
  const int pointSlots = MaxPointSlots - 1 - BenchmarkFeatureCount;
  int slot = 0;
  int x = 700, y = 500, colour = 4;
  int lastX = x, lastY = y;
  for (int feature = 1; feature <= BenchmarkFeatureCount; ++feature) {
    const bool joins = feature % 4 == 0;
    if (!joins) colour = 1 + feature % 15;
    document.x[++slot] = 0;
    document.y[slot] = static_cast<std::int16_t>(colour);
    document.featureNames[feature] = "Road";
    if (joins) {
      x = lastX;
      y = lastY;
    } else {
      x = 300 + random.below(900);
      y = 200 + random.below(600);
    }
    // The points left are shared out over the Features of more than one point left.
    const bool single = feature % 10 == 5;
    const int singlesLeft = (BenchmarkFeatureCount + 5) / 10 - (feature + 4) / 10;
    const int manyLeft = BenchmarkFeatureCount - feature + 1 - singlesLeft - (single ? 1 : 0);
    const int points =
        single ? 1 : (pointSlots - (slot - feature) - singlesLeft) / std::max(manyLeft, 1);
    for (int point = 0; point < points && slot < MaxPointSlots - 1; ++point) {
      document.x[++slot] = static_cast<std::int16_t>(x);
      document.y[slot] = static_cast<std::int16_t>(y);
      lastX = x;
      lastY = y;
      if (point % 3 == 2) {
        x = std::clamp(x + random.below(61) - 30, 300, 1200);
        y = std::clamp(y + random.below(61) - 30, 200, 800);
      } else {
        x += 4;
        y += 4;
      }
    }
  }
  document.x[++slot] = 0;
  document.y[slot] = 0;
  document.featureNames[BenchmarkFeatureCount + 1] = "Labels begin here";
  document.pointCount = slot;
  document.featureNameCount = BenchmarkFeatureCount + 1;
  for (int k = 1; k <= MaxLabels; ++k) {
    document.labelText[k] = "TOWN";
    document.labelLat[k] = header.mapCentreLat + 0.5f - static_cast<float>(random.below(1000)) / 1000;
    document.labelLon[k] = header.mapCentreLon + 0.7f - static_cast<float>(random.below(1400)) / 1000;
    document.labelShowRange[k] = 64;
  }
  document.labelCount = MaxLabels;
}

// The editor on that map, with a copy of it to put back between runs.
struct TaskBench : BenchEditor {
  MapDocument fullMap = editor->document;

  TaskBench() : BenchEditor(fillTaskMap) {}

  void restore(benchmark::State& run) {
    run.PauseTiming();
    editor->document = fullMap;
    run.ResumeTiming();
  }
};

void BM_Trim(benchmark::State& run) {
  TaskBench bench;
  MapDocument& document = bench.editor->document;
  int removed = 0;
  for (auto _ : run) {
    bench.restore(run);
    removed = trimPointsToBox(document, mapRangeBox(document.header)).removedSlots;
    removed += trimLabelsToRange(document);
  }
  run.counters["removed"] = removed;
}
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond);

void BM_ClearSinglePoints(benchmark::State& run) {
  TaskBench bench;
  int removed = 0;
  for (auto _ : run) {
    bench.restore(run);
    removed = clearSinglePointsInList(bench.editor->document).removedStarts;
  }
  run.counters["removed"] = removed;
}
BENCHMARK(BM_ClearSinglePoints)->Unit(benchmark::kMillisecond);

// The slope filter with its marks and counters on the map page.
void BM_Scrunch(benchmark::State& run) {
  TaskBench bench;
  int removed = 0;
  for (auto _ : run) {
    bench.restore(run);
    int removalRun = 0;
    removed = scrunchList(*bench.editor, 1.2f, removalRun);
  }
  run.counters["removed"] = removed;
}
BENCHMARK(BM_Scrunch)->Unit(benchmark::kMillisecond);

// Join with its running count on row 41.
void BM_Join(benchmark::State& run) {
  TaskBench bench;
  int joins = 0;
  for (auto _ : run) {
    bench.restore(run);
    joins = joinTouchingFeatures(
                bench.editor->document,
                [](void* context, int count) {
                  Display& display = static_cast<Editor*>(context)->platform.display;
                  moveTextCursor(display, 41, 15);
                  printText(display, std::to_string(count), true);
                },
                bench.editor.get())
                .joins;
  }
  run.counters["joins"] = joins;
}
BENCHMARK(BM_Join)->Unit(benchmark::kMillisecond);

// The other map is the full map's file at the same origin and scale, read into a map holding
// only an EndMarker: every fitting Feature converted, tested, stored and drawn.
void BM_ImportFullMapFile(benchmark::State& run) {
  TaskBench bench;
  const std::string bytes = encodeMap(bench.fullMap, false);
  MapDocument empty = bench.fullMap;
  empty.pointCount = 1;
  empty.x[1] = 0;
  empty.y[1] = 0;
  empty.featureNameCount = 1;
  empty.featureNames[1] = "Labels begin here";
  empty.labelCount = 0;
  empty.header.mapRange = 200;  // a fit box over the whole map: every slot is stored
  int added = 0;
  for (auto _ : run) {
    run.PauseTiming();
    bench.editor->document = empty;
    run.ResumeTiming();
    added = importMapBytes(*bench.editor, bytes, ImportMode::importFeatures, true, 0).featuresAdded;
  }
  run.counters["features"] = added;

  run.counters["slots"] = bench.editor->document.pointCount;
  run.counters["fileSlots"] = bench.fullMap.pointCount;
}
BENCHMARK(BM_ImportFullMapFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
