// vikomap import of one map from a source of about one million vertices (generated GeoJSON and
// GeoPackage), timed in the same run next to ogr2ogr applying the same spatial filter and writing
// GeoJSON; the ratio is printed at the end. Also the budgeted simplifier alone over growing sizes
// (its fitted complexity should read N lgN). Run: build/<dir>/bench/vikomap_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <ogrsf_frmts.h>

#include "vikomap/command_line.h"
#include "vikomap/gdal_support.h"
#include "vikomap/simplify.h"
#include "support/repeatable_random.h"

namespace fs = std::filesystem;

namespace {

constexpr int SourceLines = 10000;
constexpr int PointsPerLine = 100;  // 10000 x 100 = one million vertices
// The map: 39.5 N 76.5 W, radius 5 (box 39.4125 to 39.5875 N, 76.6512 to 76.3488 W).
constexpr double CentreLat = 39.5, CentreLon = -76.5;
// These corners have to match the centre and radius that importOneMap passes as text, since
// ogr2ogr is given the box itself; if one changes alone, the two sides of the ratio cover
// different areas.
constexpr double BoxWest = -76.6512, BoxEast = -76.3488, BoxSouth = 39.4125, BoxNorth = 39.5875;

// Made once, on the first call, with the process id in the name so that two runs at the same time
// do not share files; main removes it with everything inside.
const fs::path& benchDirectory() {
  static const fs::path directory = [] {
    const fs::path path = fs::temp_directory_path() / ("vikomap_bench_" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  return directory;
}

// Meandering lines over an area three boxes wide and three high around the map, so about a
// ninth of the vertices fall inside it; a fixed seed, so every run reads the same data.
template <typename AddLine>
void generateLines(AddLine addLine) {
  // The generator starts afresh in each call, so the GeoJSON and the GeoPackage source hold the
  // same lines in the same order.
  RepeatableRandom random{2026u};
  const double width = 3 * (BoxEast - BoxWest), height = 3 * (BoxNorth - BoxSouth);
  // One buffer is overwritten for every line, so addLine must finish with the points, or copy
  // them, before it returns.
  std::vector<std::pair<double, double>> points(PointsPerLine);
  for (int line = 0; line < SourceLines; ++line) {
    double lon = CentreLon - width / 2 + random.unit() * width;
    double lat = CentreLat - height / 2 + random.unit() * height;
    double heading = random.unit() * 6.283;
    for (auto& point : points) {
      // The heading is nudged, not drawn anew, so a line bends gradually. It gets at most 100 x
      // 0.0008 = 0.08 degrees of longitude from its start, about a quarter of the box width of
      // 0.3024.
      heading += (random.unit() - 0.5) * 0.8;
      lon += std::cos(heading) * 0.0008;
      lat += std::sin(heading) * 0.0006;
      point = {lon, lat};
    }
    addLine(line, points);
  }
}

const fs::path& geoJsonSource() {
  static const fs::path path = [] {
    const fs::path file = benchDirectory() / "source.geojson";
    std::ofstream out(file);
    // Nine significant digits leave seven decimals on a longitude such as -76.5; the stream's
    // default of six would leave four, coarse beside steps of 0.0008 at most.
    out.precision(9);
    out << "{\"type\":\"FeatureCollection\",\"features\":[\n";
    generateLines([&](int line, const std::vector<std::pair<double, double>>& points) {
      // The class cycles through 0 to 4, so 2000 of the 10000 lines have the class 1 that
      // importOneMap maps to yellow.
      out << (line ? ",\n" : "") << "{\"type\":\"Feature\",\"properties\":{\"name\":\"road "
          << line << "\",\"class\":" << line % 5 << "},\"geometry\":{\"type\":\"LineString\","
          << "\"coordinates\":[";
      for (std::size_t k = 0; k < points.size(); ++k)
        out << (k ? "," : "") << "[" << points[k].first << "," << points[k].second << "]";
      out << "]}}";
    });
    out << "\n]}\n";
    // The stream is closed as the lambda returns, so its buffer is written out before a caller
    // sees the path.
    return file;
  }();
  return path;
}

const fs::path& geoPackageSource() {
  static const fs::path path = [] {
    const fs::path file = benchDirectory() / "source.gpkg";
    startGdal();
    GDALDriver& driver = vectorDriver("GPKG");
    DatasetHandle dataset(driver.Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRSpatialReference reference = wgs84();
    OGRLayer* layer = dataset->CreateLayer("roads", &reference, wkbLineString, nullptr);
    OGRFieldDefn name("name", OFTString), kind("class", OFTInteger);
    // Both fields must exist before the first record is built: a record takes its fields from the
    // layer's definition, and SetField finds them by name.
    layer->CreateField(&name);
    layer->CreateField(&kind);
    // A single transaction around all 10000 inserts spares SQLite a commit for each of them.
    dataset->StartTransaction();
    generateLines([&](int line, const std::vector<std::pair<double, double>>& points) {
      OGRFeature record(layer->GetLayerDefn());
      record.SetField("name", ("road " + std::to_string(line)).c_str());
      record.SetField("class", line % 5);
      OGRLineString geometry;
      for (const auto& [lon, lat] : points) geometry.addPoint(lon, lat);
      // SetGeometry stores a copy, so the local geometry may go out of scope.
      record.SetGeometry(&geometry);
      if (layer->CreateFeature(&record) != OGRERR_NONE) std::abort();
    });
    dataset->CommitTransaction();
    return file;
  }();
  return path;
}

// The source is built while the caller evaluates its argument, before the timed loop, so
// generating it is not measured.
void importOneMap(benchmark::State& state, const fs::path& source) {
  const std::string out = (benchDirectory() / "BENCH.MAP").string();
  const std::vector<std::string> arguments = {
      "vikomap", "import", source.string(), "--centre", "39.5,-76.5", "--radius", "5",
      "--colour", "class=1:yellow", "--out", out};
  std::vector<const char*> argv;
  // These pointers lead into the strings of `arguments`, which must stay alive and unchanged while
  // the loop runs.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::string closing;
  for (auto _ : state) {
    std::ostringstream report, errors;
    if (runVikomap(static_cast<int>(argv.size()), argv.data(), report, errors) != 0)
      state.SkipWithError(errors.str().c_str());
    closing = report.str();
  }
  // The label is the text between the first ": " and " slots": "Map: 812 slots" gives 5 as the
  // start and 8 - 3 - 2 = 3 as the length, so "812".
  state.SetLabel(closing.substr(closing.find(": ") + 2, closing.find(" slots") - closing.find(": ") - 2));
}

void ogr2ogrOneMap(benchmark::State& state, const fs::path& source) {
  const fs::path out = benchDirectory() / "ogr2ogr.geojson";
  char spat[200];
  // The order -spat expects is xmin ymin xmax ymax, so longitude comes first in each pair.
  std::snprintf(spat, sizeof spat, "%.4f %.4f %.4f %.4f", BoxWest, BoxSouth, BoxEast, BoxNorth);
  const std::string command = "ogr2ogr -overwrite -f GeoJSON -spat " + std::string(spat) + " '" +
                              out.string() + "' '" + source.string() + "'";
  for (auto _ : state) {
    fs::remove(out);
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

void BM_ImportGeoJson(benchmark::State& state) { importOneMap(state, geoJsonSource()); }
void BM_Ogr2ogrGeoJson(benchmark::State& state) { ogr2ogrOneMap(state, geoJsonSource()); }
void BM_ImportGeoPackage(benchmark::State& state) { importOneMap(state, geoPackageSource()); }
void BM_Ogr2ogrGeoPackage(benchmark::State& state) { ogr2ogrOneMap(state, geoPackageSource()); }

// Real time is needed because ogr2ogr works in a child process, whose CPU time would not show in
// this one. The iteration count and the real-time setting become part of the benchmark names that
// main looks up.
BENCHMARK(BM_ImportGeoJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Ogr2ogrGeoJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportGeoPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Ogr2ogrGeoPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The simplifier alone: Features of 100 wiggly points each, fitted to VIKO's 3000 slots.
void BM_Simplify(benchmark::State& state) {
  const long points = state.range(0);
  // Division rounds down: for the smallest size, 16384, there are 163 Features with 16300 points.
  std::vector<MapFeature> source(static_cast<std::size_t>(points / 100));
  std::uint32_t seed = 7u;
  for (MapFeature& feature : source) {
    for (int k = 0; k < 100; ++k) {
      seed = seed * 1664525u + 1013904223u;
      // X runs from 1 to 298 and Y from 100 to 149; Y uses the top byte of the seed because the
      // low bits of such a generator repeat quickly.
      feature.points.push_back({static_cast<std::int16_t>(1 + k * 3),
                                static_cast<std::int16_t>(100 + (seed >> 24) % 50)});
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass simplifies a fresh copy, made with the clock stopped, so no pass starts from an
    // already reduced list.
    std::vector<MapFeature> features = source;
    state.ResumeTiming();
    simplifyToBudget(features, 3000);
    benchmark::DoNotOptimize(features.data());
  }
  state.SetComplexityN(points);
}
BENCHMARK(BM_Simplify)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The console report, with the real times kept for the ratios printed after it.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> realTimes;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Stored under the full name with its suffixes; both sides of a ratio report in milliseconds,
    // so the unit cancels out.
    for (const Run& run : runs) realTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* format, const std::string& ours, const std::string& theirs) {
    const auto a = reporter.realTimes.find(ours), b = reporter.realTimes.find(theirs);
    // A ratio is printed only if both benchmarks ran, so a filter that leaves one out prints
    // nothing for that pair. 300 ms against 1200 ms prints 0.25.
    if (a != reporter.realTimes.end() && b != reporter.realTimes.end() && b->second > 0)
      std::printf("%s: vikomap import / ogr2ogr -spat = %.2f\n", format, a->second / b->second);
  };
  ratio("GeoJSON", "BM_ImportGeoJson/iterations:3/real_time", "BM_Ogr2ogrGeoJson/iterations:3/real_time");
  ratio("GeoPackage", "BM_ImportGeoPackage/iterations:3/real_time",
        "BM_Ogr2ogrGeoPackage/iterations:3/real_time");
  benchmark::Shutdown();
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing at the very end.
  fs::remove_all(benchDirectory(), ignored);
  return 0;
}
