// One-map conversion over about 50 MB of DLG files (written with the DLG writer), timed next to
// `wc -l` over the same files. Run: build/<dir>/bench/converter_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "converter/run.h"
#include "dlg_writer/dlg_writer.h"

namespace {

constexpr int QuadFiles = 8;               // one quad in eight files, as the CD splits them
constexpr int LinesPerFile = 780;
constexpr int PointsPerLine = 300;

// Long meandering lines over the quad (39 to 39.5 N, 77 to 76 W): nine in ten start in its
// western third, the rest anywhere, so a few hundred reach the map box around 39 15 N, 76 20 W.
// A third are railroads, which are scanned over but not kept.
DlgQuad benchQuad(int file) {
  DlgQuad quad;
  quad.title = "BENCH QUAD " + std::to_string(file);
  quad.southLat = 39.0;
  quad.westLon = -77.0;
  quad.northLat = 39.5;
  quad.eastLon = -76.0;
  quad.nodeCount = 400;
  quad.areaCount = 50;
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(file);
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  const std::pair<int, int> kinds[] = {{170, 205}, {50, 200}, {180, 201}};
  for (int l = 0; l < LinesPerFile; ++l) {
    DlgLine line;
    line.codes.push_back(kinds[l % 3]);
    double lat = 39.0 + 0.5 * next(), lon = -77.0 + (l % 10 == 0 ? 1.0 : 0.33) * next();
    const double heading = 6.2832 * next();
    for (int k = 0; k < PointsPerLine; ++k) {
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

const std::filesystem::path& benchDirectory() {
  static const BenchFiles files{[] {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vorlane_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "dlg");
    for (int file = 1; file <= QuadFiles; ++file) {
      std::ofstream out(path / "dlg" / ("BENCH" + std::to_string(file) + ".DLG"),
                        std::ios::binary);
      writeDlg(benchQuad(file), out);
    }
    return path;
  }()};
  return files.directory;
}

std::uintmax_t dlgBytes() {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(benchDirectory() / "dlg"))
    bytes += entry.file_size();
  return bytes;
}

void BM_WcLines(benchmark::State& state) {
  const std::string command = "wc -l " + (benchDirectory() / "dlg").string() + "/* > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes()));
}

void BM_ConvertOneMap(benchmark::State& state) {
  const std::filesystem::path directory = benchDirectory();
  int status = 0;
  for (auto _ : state) {
    std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
    std::string error;
    loadKeyScript(*platform, "\nnbench\n39,15\n76,20\n5\n1xx", error);
    status = runProgram(*platform, [](Platform& p) {
      auto converter = std::make_unique<Converter>(p);
      runConverter(*converter);
    });
  }
  if (status != 0) state.SkipWithError("the conversion did not complete");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dlgBytes()));
}

}  // namespace

BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertOneMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
