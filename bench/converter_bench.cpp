// The converter over two DLG sets written with the DLG writer, each timed next to `wc -l` over the
// same files, run as a child process right before every conversion. Each conversion reports the
// whole run (every map of its grid) against one such count, as the counters "ratio" (wall) and
// "cpu_ratio" (processor time; the count's is the child's own, user and system). Goals at
// radius 5 on the dense set: one map at most 2, nine maps at most 3 in processor time.
//   sparse: one quad in 8 files of 780 meandering lines, nine in ten in its western third;
//   dense:  20 files of 300 lines x 300 points (50 MB) spread over the whole quad around the maps.
// Run: build/release/bench/converter_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The DLG files of a set, in listing order.
std::vector<std::string> dlgPaths(const DlgSet& set) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(benchDirectory(set) / "dlg"))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Wall and processor seconds of pieces of work, added up.
struct Seconds {
  double wall = 0;
  double cpu = 0;
};
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void addTime(Seconds& seconds, const std::function<void()>& work) {
  const double cpuStart = processorSeconds();
  const double start = steadySeconds();
  work();
  seconds.wall += steadySeconds() - start;
  seconds.cpu += processorSeconds() - cpuStart;
}
double rusageSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `wc -l` over the set's files as a child process, its output thrown away, and adds its
// wall time and its own processor time (user and system, from the kernel's account of it).
// False when it could not run.
bool timeLineCount(const DlgSet& set, Seconds& seconds) {
  const std::vector<std::string> paths = dlgPaths(set);
  std::vector<char*> arguments = {const_cast<char*>("wc"), const_cast<char*>("-l")};
  for (const std::string& path : paths) arguments.push_back(const_cast<char*>(path.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const double start = steadySeconds();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "wc", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  seconds.wall += steadySeconds() - start;
  seconds.cpu += rusageSeconds(usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LineCount(benchmark::State& state, const DlgSet& set) {
  benchDirectory(set);  // made before the clock runs
  Seconds count;
  for (auto _ : state)
    if (!timeLineCount(set, count)) state.SkipWithError("wc -l did not run");
  state.counters["cpu_ms"] = 1000 * count.cpu / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes(set)));
}

void BM_Convert(benchmark::State& state, const DlgSet& set, const char* radius, int maps) {
  const std::filesystem::path directory = benchDirectory(set);
  const std::string keys = std::string("\nnbench\n39,15\n") + set.centreLon + "\n" + radius + "\n" +
                           std::to_string(maps) + (maps == 1 ? "xx" : "");
  Seconds warm;
  timeLineCount(set, warm);  // warms the page cache
  int status = 0;
  Seconds reference, conversion;
  for (auto _ : state) {
    state.PauseTiming();
    // The line count each conversion is compared with runs right beside it, so that both meet
    // the machine in the same state (a busy machine slows both).
    if (!timeLineCount(set, reference)) state.SkipWithError("wc -l did not run");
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
  // The whole run (every map of the grid) against one count of the same files.
  state.counters["ratio"] = conversion.wall / reference.wall;
  // The same in processor time: the wall time also holds the waits for the disk that make each
  // output file durable before it replaces the old one (the count writes nothing).
  state.counters["cpu_ratio"] = conversion.cpu / reference.cpu;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes(set)));
}

}  // namespace

BENCHMARK_CAPTURE(BM_LineCount, sparse, Sparse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, sparse_r5_1map, Sparse, "5", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LineCount, dense, Dense)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r5_1map, Dense, "5", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r5_4maps, Dense, "5", 4)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r5_9maps, Dense, "5", 9)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r3_1map, Dense, "3", 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, dense_r3_9maps, Dense, "3", 9)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
