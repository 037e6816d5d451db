// The converter over two DLG sets written with the DLG writer, each timed next to reading the
// same files line by line in-process (what `wc -l` costs, without starting a shell): one such
// read right before every conversion. Each conversion reports its ratio to that read (one read
// per map: each map scans the files again) as the counters "ratio" (wall) and "cpu_ratio" (the
// goal: at most 1.5).
//   sparse: one quad in 8 files of 780 meandering lines, nine in ten in its western third;
//   dense:  20 files of 300 lines x 300 points spread over the whole quad around the maps.
// Run: build/release/bench/converter_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "converter/run.h"
#include "dlg_writer/dlg_writer.h"
#include "support/repeatable_random.h"

namespace {

struct DlgSet {
  const char* name;
  int files;
  int linesPerFile;
  int pointsPerLine;
  bool westernThird;     // nine in ten lines start in the quad's western third
  const char* centreLon;  // of the maps, at 39 15 N
};
constexpr DlgSet Sparse = {"sparse", 8, 780, 300, true, "76,20"};
constexpr DlgSet Dense = {"dense", 20, 300, 300, false, "76,30"};

// Long meandering lines over the quad (39 to 39.5 N, 77 to 76 W); a third are railroads, which
// are scanned over but not kept.
DlgQuad benchQuad(const DlgSet& set, int file) {
  DlgQuad quad;
  quad.title = "BENCH QUAD " + std::to_string(file);
  quad.southLat = 39.0;
  quad.westLon = -77.0;
  quad.northLat = 39.5;
  quad.eastLon = -76.0;
  quad.nodeCount = 400;
  quad.areaCount = 50;
  RepeatableRandom random{12345u + static_cast<std::uint32_t>(file) * (set.westernThird ? 1u : 7u)};
  const std::pair<int, int> kinds[] = {{170, 205}, {50, 200}, {180, 201}};
  for (int l = 0; l < set.linesPerFile; ++l) {
    DlgLine line;
    line.codes.push_back(kinds[l % 3]);
    const double westward = set.westernThird && l % 10 != 0 ? 0.33 : 1.0;
    double lat = 39.0 + 0.5 * random.unit(), lon = -77.0 + westward * random.unit();
    const double heading = 6.2832 * random.unit();
    for (int k = 0; k < set.pointsPerLine; ++k) {
      line.points.push_back({lat, lon});
      lat = std::clamp(lat + 0.0004 * std::sin(heading + 0.3 * std::sin(k * 0.1)), 39.0, 39.5);
      lon = std::clamp(lon + 0.0005 * std::cos(heading + 0.3 * std::sin(k * 0.1)), -77.0, -76.0);
    }
    quad.lines.push_back(std::move(line));
  }
  return quad;
}

// The generated files, removed when the benchmark program ends.
struct BenchFiles {
  std::filesystem::path directory;
  ~BenchFiles() {
    std::error_code error;
    std::filesystem::remove_all(directory, error);
  }
};

const std::filesystem::path& benchDirectory(const DlgSet& set) {
  static std::map<std::string, BenchFiles> made;
  BenchFiles& files = made[set.name];
  if (files.directory.empty()) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vorlane_bench_" + std::string(set.name) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "dlg");
    for (int file = 1; file <= set.files; ++file) {
      std::ofstream out(path / "dlg" / ("BENCH" + std::to_string(file) + ".DLG"),
                        std::ios::binary);
      writeDlg(benchQuad(set, file), out);
    }
    files.directory = path;
  }
  return files.directory;
}

std::uintmax_t dlgBytes(const DlgSet& set) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(benchDirectory(set) / "dlg"))
    bytes += entry.file_size();
  return bytes;
}

// Reads every file line by line, as `wc -l` would count them; returns the line count.
long readLines(const DlgSet& set) {
  long lines = 0;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (const auto& entry : std::filesystem::directory_iterator(benchDirectory(set) / "dlg")) {
    FILE* file = std::fopen(entry.path().c_str(), "rb");
    if (!file) continue;
    while (getline(&buffer, &capacity, file) > 0) ++lines;
    std::fclose(file);
  }
  std::free(buffer);
  return lines;
}

// Wall and processor seconds of pieces of work, added up.
struct Seconds {
  double wall = 0;
  double cpu = 0;
};
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
void addTime(Seconds& seconds, const std::function<void()>& work) {
  const double cpuStart = processorSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  seconds.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  seconds.cpu += processorSeconds() - cpuStart;
}

void BM_ReadLines(benchmark::State& state, const DlgSet& set) {
  benchDirectory(set);  // made before the clock runs
  long lines = 0;
  for (auto _ : state) lines = readLines(set);
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes(set)));
}

void BM_Convert(benchmark::State& state, const DlgSet& set, const char* radius, int maps) {
  const std::filesystem::path directory = benchDirectory(set);
  const std::string keys = std::string("\nnbench\n39,15\n") + set.centreLon + "\n" + radius + "\n" +
                           std::to_string(maps) + (maps == 1 ? "xx" : "");
  readLines(set);  // warm the page cache
  int status = 0;
  Seconds reference, conversion;
  for (auto _ : state) {
    state.PauseTiming();
    // The line read each conversion is compared with runs right beside it, so that both meet
    // the machine in the same state (a busy machine slows both).
    addTime(reference, [&] { benchmark::DoNotOptimize(readLines(set)); });
    std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
    std::string error;
    loadKeyScript(*platform, keys, error);
    auto converter = std::make_unique<Converter>(*platform);
    state.ResumeTiming();
    addTime(conversion, [&] {
      status = runProgram(*platform, [&](Platform&) { runConverter(*converter); });
    });
  }
  if (status != 0) state.SkipWithError("the conversion did not complete");
  // Each map of a grid reads the files again: the reference is one read per map.
  state.counters["ratio"] = conversion.wall / (maps * reference.wall);
  // The same in processor time: the wall time also holds the waits for the disk that make each
  // output file durable before it replaces the old one (the line read writes nothing).
  state.counters["cpu_ratio"] = conversion.cpu / (maps * reference.cpu);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes(set)));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLines, sparse, Sparse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, sparse_r5_1map, Sparse, "5", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadLines, dense, Dense)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r5_1map, Dense, "5", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r3_1map, Dense, "3", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r5_9maps, Dense, "5", 9)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r3_9maps, Dense, "3", 9)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
