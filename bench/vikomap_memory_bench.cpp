// Peak memory of vikomap import next to ogr2ogr -spat on the same large GeoJSON (about 200 MB,
// generated here), each run as its own process and measured by the kernel (peak RSS); also
// `vikomap info` on a file of that size. Two sources: lines spread over nine boxes' area, and
// lines all inside the map's box. The goal printed at the end: vikomap at most 1.2 x ogr2ogr
// and below 200 MB. Run: build/<dir>/bench/vikomap_memory_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_directory.h"
#include "support/repeatable_random.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// 80,000 lines of 100 vertices: about 200 MB of GeoJSON.
constexpr int SourceLines = 80000;
constexpr int PointsPerLine = 100;
// The map: 39.5 N 76.5 W, radius 5 (box 39.4125 to 39.5875 N, 76.6512 to 76.3488 W).
constexpr double BoxWest = -76.6512, BoxEast = -76.3488, BoxSouth = 39.4125, BoxNorth = 39.5875;

const fs::path& benchDirectory() {
  static const fs::path directory = makeBenchDirectory("vikomap_memory_bench");
  return directory;
}

// Meandering lines starting anywhere in an area `spread` boxes wide and high around the map's
// centre, a vertex every 1.6 pixels or so of the map; a fixed seed.
fs::path generate(const char* name, double spread) {
  const fs::path path = benchDirectory() / name;
  if (fs::exists(path)) return path;
  std::FILE* file = std::fopen(path.c_str(), "w");
  static char buffer[1 << 20];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
  RepeatableRandom random{2027u};
  const double width = spread * (BoxEast - BoxWest), height = spread * (BoxNorth - BoxSouth);
  const double centreLon = (BoxWest + BoxEast) / 2, centreLat = (BoxSouth + BoxNorth) / 2;
  std::fputs("{\"type\":\"FeatureCollection\",\"features\":[\n", file);
  for (int line = 0; line < SourceLines; ++line) {
    double lon = centreLon - width / 2 + random.unit() * width;
    double lat = centreLat - height / 2 + random.unit() * height;
    double heading = random.unit() * 6.283;
    std::fprintf(file,
                 "%s{\"type\":\"Feature\",\"properties\":{\"name\":\"road %d\",\"class\":%d},"
                 "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[",
                 line ? ",\n" : "", line, line % 5);
    for (int k = 0; k < PointsPerLine; ++k) {
      heading += (random.unit() - 0.5) * 0.8;
      lon += std::cos(heading) * 0.0008;
      lat += std::sin(heading) * 0.0006;
      std::fprintf(file, "%s[%.9g,%.9g]", k ? "," : "", lon, lat);
    }
    std::fputs("]}}", file);
  }
  std::fputs("\n]}\n", file);
  std::fclose(file);
  return path;
}

const fs::path& spreadSource() {
  static const fs::path path = generate("spread.geojson", 3);
  return path;
}
const fs::path& insideSource() {
  static const fs::path path = generate("inside.geojson", 0.8);
  return path;
}

// Runs a program to its end; its peak resident memory in MB, or -1 when it failed.
double peakMegabytes(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss / 1024.0;  // kilobytes
}

std::map<std::string, double>& peaks() {
  static std::map<std::string, double> values;
  return values;
}

void measure(benchmark::State& state, const std::string& key, const std::vector<std::string>& command,
             bool mustSucceed = true) {
  double peak = 0;
  for (auto _ : state) {
    peak = peakMegabytes(command);
    if (peak < 0 && mustSucceed) state.SkipWithError((command[0] + " failed").c_str());
  }
  state.counters["peak_MB"] = peak;
  peaks()[key] = peak;
}

const std::string Vikomap = std::string(TOOLS_BINARY_DIR) + "/vikomap";

std::vector<std::string> importCommand(const fs::path& source) {
  return {Vikomap, "import", source.string(), "--centre", "39.5,-76.5", "--radius", "5",
          "--out", (benchDirectory() / "BENCH.MAP").string()};
}

std::vector<std::string> ogr2ogrCommand(const fs::path& source) {
  const fs::path out = benchDirectory() / "ogr2ogr.geojson";
  fs::remove(out);
  char west[32], south[32], east[32], north[32];
  std::snprintf(west, sizeof west, "%.4f", BoxWest);
  std::snprintf(south, sizeof south, "%.4f", BoxSouth);
  std::snprintf(east, sizeof east, "%.4f", BoxEast);
  std::snprintf(north, sizeof north, "%.4f", BoxNorth);
  return {"ogr2ogr", "-f", "GeoJSON", "-spat", west, south, east, north, out.string(), source.string()};
}

void BM_ImportSpread(benchmark::State& state) { measure(state, "import spread", importCommand(spreadSource())); }
void BM_Ogr2ogrSpread(benchmark::State& state) { measure(state, "ogr2ogr spread", ogr2ogrCommand(spreadSource())); }
void BM_ImportInside(benchmark::State& state) { measure(state, "import inside", importCommand(insideSource())); }
void BM_Ogr2ogrInside(benchmark::State& state) { measure(state, "ogr2ogr inside", ogr2ogrCommand(insideSource())); }
// `info` refuses a file far larger than a map; what matters is the memory it takes to say so.
void BM_InfoOnLargeFile(benchmark::State& state) {
  measure(state, "info", {Vikomap, "info", spreadSource().string()}, false);
}

BENCHMARK(BM_ImportSpread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ogr2ogrSpread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportInside)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Ogr2ogrInside)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InfoOnLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  for (const char* source : {"spread", "inside"}) {
    const auto ours = peaks().find(std::string("import ") + source);
    const auto theirs = peaks().find(std::string("ogr2ogr ") + source);
    if (ours == peaks().end() || theirs == peaks().end() || theirs->second <= 0) continue;
    const double ratio = ours->second / theirs->second;
    std::printf("%s (%ld MB of GeoJSON): vikomap import %.1f MB, ogr2ogr -spat %.1f MB, ratio %.2f: %s\n",
                source, static_cast<long>(fs::file_size(benchDirectory() / (std::string(source) + ".geojson")) >> 20),
                ours->second, theirs->second, ratio,
                ratio <= 1.2 && ours->second < 200 ? "within the goal (<= 1.2 x, < 200 MB)"
                                                   : "OUTSIDE the goal (<= 1.2 x, < 200 MB)");
  }
  if (const auto info = peaks().find("info"); info != peaks().end())
    std::printf("vikomap info on the spread source: %.1f MB\n", info->second);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(benchDirectory(), ignored);
  return 0;
}
