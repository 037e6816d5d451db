// vikomap export of a full map (18000 slots in 1899 Features, 398 labels) to a GeoPackage, next to
// ogr2ogr writing the same content (the two layers vikomap wrote, copied into a new GeoPackage).
// Both run as programs, so each pays its start and GDAL's; the ratio of the median times is
// printed at the end, and once more for the time beyond each program's start (vikomap --help,
// ogr2ogr --version: the libraries loaded, for ogr2ogr GDAL's drivers registered too).
// Run: build/<dir>/bench/vikomap_export_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "map/map_codec.h"
#include "bench_directory.h"
#include "support/repeatable_random.h"

namespace fs = std::filesystem;

namespace {

const fs::path& benchDirectory() {
  static const fs::path directory = makeBenchDirectory("vikomap_export_bench");
  return directory;
}

// Features of nine or ten points wandering over the map, every name slot used, every label.
const fs::path& fullMap() {
  static const fs::path path = [] {
    auto document = std::make_unique<MapDocument>();
    MapHeader& header = document->header;
    header.originLat = 40;
    header.originLon = 80;
    header.pixelsPerDegree = 240;
    header.mapCentreLat = 40 - 500.0f / 240;
    header.mapCentreLon = 80 - 756.0f / 240;
    header.mapRange = 125;
    RepeatableRandom random{4242u};
    constexpr int Features = MaxFeatureNames - 1;
    const int pointSlots = MaxPointSlots - 1 - Features;
    int slot = 0;
    for (int feature = 1; feature <= Features; ++feature) {
      document->x[++slot] = 0;
      document->y[slot] = static_cast<std::int16_t>(1 + feature % 15);
      document->featureNames[feature] = "rd " + std::to_string(feature);
      int x = 400 + random.below(700), y = 250 + random.below(500);
      const int points = pointSlots / Features + (feature <= pointSlots % Features);
      for (int point = 0; point < points; ++point) {
        x = std::clamp(x + random.below(61) - 30, 400, 1100);
        y = std::clamp(y + random.below(61) - 30, 250, 750);
        document->x[++slot] = static_cast<std::int16_t>(x);
        document->y[slot] = static_cast<std::int16_t>(y);
      }
    }
    document->x[++slot] = 0;
    document->y[slot] = 0;
    document->featureNames[Features + 1] = "end";
    document->pointCount = slot;
    document->featureNameCount = Features + 1;
    for (int k = 1; k <= MaxLabels; ++k) {
      document->labelText[k] = "PLACE" + std::to_string(k);
      document->labelLat[k] = 37 + static_cast<float>(random.below(2000)) / 1000;
      document->labelLon[k] = 75 + static_cast<float>(random.below(3000)) / 1000;
      document->labelShowRange[k] = 64;
    }
    document->labelCount = MaxLabels;
    const fs::path file = benchDirectory() / "FULL.MAP";
    std::ofstream(file, std::ios::binary) << encodeMap(*document, false);
    return file;
  }();
  return path;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

const std::string Vikomap = std::string(TOOLS_BINARY_DIR) + "/vikomap";

// What vikomap wrote once, as ogr2ogr's source; empty when the export failed.
const fs::path& exportedOnce() {
  static const fs::path path = [] {
    const fs::path file = benchDirectory() / "source.gpkg";
    const std::string command =
        Vikomap + " export " + quoted(fullMap()) + " " + quoted(file) + " > /dev/null";
    return std::system(command.c_str()) == 0 ? file : fs::path();
  }();
  return path;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The four commands run in turn in every iteration, so that a load coming and going on the
// machine meets them alike; each one's median time (ms) goes to a counter.
void BM_ExportNextToOgr2ogr(benchmark::State& state) {
  if (exportedOnce().empty()) {
    state.SkipWithError("vikomap export failed");
    return;
  }
  const fs::path ours = benchDirectory() / "vikomap.gpkg";
  const fs::path theirs = benchDirectory() / "ogr2ogr.gpkg";
  struct Command {
    const char* counter;
    std::string text;
    fs::path out;  // removed before each run
  };
  const Command commands[] = {
      {"vikomap", Vikomap + " export " + quoted(fullMap()) + " " + quoted(ours) + " > /dev/null",
       ours},
      {"ogr2ogr",
       "ogr2ogr -f GPKG " + quoted(theirs) + " " + quoted(exportedOnce()) + " > /dev/null",
       theirs},
      {"vikomap_start", Vikomap + " --help > /dev/null", {}},
      {"ogr2ogr_start", "ogr2ogr --version > /dev/null", {}},
  };
  std::array<std::vector<double>, std::size(commands)> times;
  for (auto _ : state) {
    for (std::size_t k = 0; k < std::size(commands); ++k) {
      if (!commands[k].out.empty()) fs::remove(commands[k].out);
      const auto start = std::chrono::steady_clock::now();
      if (std::system(commands[k].text.c_str()) != 0) {
        state.SkipWithError(("failed: " + commands[k].text).c_str());
        return;
      }
      times[k].push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  for (std::size_t k = 0; k < std::size(commands); ++k)
    state.counters[commands[k].counter] = median(times[k]);
}
BENCHMARK(BM_ExportNextToOgr2ogr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The console report, with the counters kept for the ratios printed after it.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      for (const auto& [name, counter] : run.counters) counters[name] = counter.value;
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto median = [&](const char* name) { return reporter.counters[name]; };
  const double ours = median("vikomap"), theirs = median("ogr2ogr");
  const double ourStart = median("vikomap_start"), theirStart = median("ogr2ogr_start");
  if (ours > 0 && theirs > 0)
    std::printf("GeoPackage: vikomap export / ogr2ogr = %.2f (medians %.0f and %.0f ms)\n",
                ours / theirs, ours, theirs);
  if (theirs > theirStart && theirStart > 0)
    std::printf("GeoPackage beyond the programs' start (%.0f and %.0f ms): %.2f\n", ourStart,
                theirStart, (ours - ourStart) / (theirs - theirStart));
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(benchDirectory(), ignored);
  return 0;
}
