// Encoding and decoding a full map (18000 slots: 1000 Features of 17 points and the EndMarker,
// 398 labels) in both encodings. Each encode reports "ratio", its time over the decode of the
// same bytes (the goal: ASCII at most 1 ms, COMPRESSED at most 0.3 ms, near its decode).
// Run: build/release/bench/map_codec_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "map/map_codec.h"
#include "support/repeatable_random.h"

namespace {

// Builds the map in memory with a fixed random seed, so each run encodes the same content. Slots,
// feature names and labels are all filled from index 1.
std::unique_ptr<MapDocument> fullMap() {
  auto document = std::make_unique<MapDocument>();
  MapHeader& header = document->header;
  header.originLat = 39.5f;
  header.originLon = 77;
  header.pixelsPerDegree = 900;
  header.mapCentreLat = 38.94444f;
  header.mapCentreLon = 76.16f;
  header.mapRange = 33.33333f;
  header.reserved = 1;
  header.formatLine = "ASCII";
  RepeatableRandom random{7};
  int slot = 0;
  // A feature takes 18 slots, one header and 17 points. The strict comparison leaves at least one
  // slot free for the end marker written after the loop.
  for (int f = 1; slot + 18 < MaxPointSlots; ++f) {
    document->x[++slot] = 0;
    document->y[slot] = static_cast<std::int16_t>(1 + f % 15);
    document->featureNames[++document->featureNameCount] = "Road " + std::to_string(f);
    for (int k = 0; k < 17; ++k) {
      // The added 1 keeps x away from 0, since a slot with x 0 starts a feature instead of holding
      // a point.
      document->x[++slot] = static_cast<std::int16_t>(1 + random.below(2047));
      document->y[slot] = static_cast<std::int16_t>(random.below(1024));
    }
  }
  // The end marker is a header slot with y 0; feature headers hold 1 to 15 there, so the two
  // cannot be confused. It takes a name too, making the name count one more than the features.
  document->x[++slot] = 0;
  document->y[slot] = 0;
  document->featureNames[++document->featureNameCount] = "Labels begin here";
  document->pointCount = slot;
  for (int m = 1; m <= MaxLabels; ++m) {
    document->labelText[m] = "Place " + std::to_string(m);
    document->labelLat[m] = 38.5f + static_cast<float>(random.below(1000)) / 1000.0f;
    document->labelLon[m] = 76.0f + static_cast<float>(random.below(1000)) / 1000.0f;
    document->labelShowRange[m] = 16;
  }
  document->labelCount = MaxLabels;
  return document;
}

// Built on the first call and shared read-only by all the benchmarks, which reach it before their
// clocks start.
const MapDocument& document() {
  static const std::unique_ptr<MapDocument> map = fullMap();
  return *map;
}

// Takes the fastest of 50 decodes, which drops runs slowed by other work on the machine, and keeps
// it per encoding so that repeated calls of a benchmark don't measure again.
double decodeSeconds(bool compressed) {
  static std::map<bool, double> measured;
  if (auto found = measured.find(compressed); found != measured.end()) return found->second;
  const std::string bytes = encodeMap(document(), compressed);
  auto target = std::make_unique<MapDocument>();
  double best = 1e9;
  for (int k = 0; k < 50; ++k) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(decodeMap(bytes, *target));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return measured[compressed] = best;
}

// The ratio sets the mean encode time against the best decode time: 0.5 ms a pass over a 0.25 ms
// decode gives 2. The decode is measured before the clock starts, so it adds nothing to the mean.
void BM_Encode(benchmark::State& state, bool compressed) {
  const double decode = decodeSeconds(compressed);
  std::size_t size = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string bytes = encodeMap(document(), compressed);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
  state.counters["ratio"] = each / decode;
  state.counters["bytes"] = static_cast<double>(size);
}

// Encoding and allocating the target happen outside the loop; each pass decodes into the same
// document.
void BM_Decode(benchmark::State& state, bool compressed) {
  const std::string bytes = encodeMap(document(), compressed);
  auto target = std::make_unique<MapDocument>();
  for (auto _ : state) benchmark::DoNotOptimize(decodeMap(bytes, *target));
  state.counters["slots"] = target->pointCount;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Encode, ascii, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ascii, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, compressed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, compressed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
