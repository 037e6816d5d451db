// vikomap import of one map from a source of about one million vertices (generated GeoJSON and
// GeoPackage), timed in the same run next to ogr2ogr applying the same spatial filter and writing
// GeoJSON; the ratio is printed at the end. Also the budgeted simplifier alone over growing sizes
// (its fitted complexity should read N lgN), and the shape table: a fractal coastline and a
// mosaic of areas sharing fractal borders fitted to 500, 3000 and 18000 slots, the map's maximum
// and mean deviation beside those of Douglas-Peucker with the same vertex count on the same lines
// (the ratios must not pass 1). Run: build/<dir>/bench/vikomap_bench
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
#include "vikomap/vector_import.h"
#include "bench_directory.h"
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

const fs::path& benchDirectory() {
  static const fs::path directory = makeBenchDirectory("vikomap_bench");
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

void importOneMap(benchmark::State& state, const fs::path& source) {
  const std::string out = (benchDirectory() / "BENCH.MAP").string();
  const std::vector<std::string> arguments = {
      "vikomap", "import", source.string(), "--centre", "39.5,-76.5", "--radius", "5",
      "--colour", "class=1:yellow", "--out", out};
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::string closing;
  for (auto _ : state) {
    std::ostringstream report, errors;
    if (runVikomap(static_cast<int>(argv.size()), argv.data(), {report, errors}) != 0)
      state.SkipWithError(errors.str().c_str());
    closing = report.str();
  }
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

// A fractal line from a to b in pixels: midpoint displacement, `levels` times halved, each
// displacement across the chord proportional to its length.
std::vector<std::pair<double, double>> fractalLine(std::pair<double, double> a, std::pair<double, double> b,
                                                   int levels, double roughness, RepeatableRandom& random) {
  std::vector<std::pair<double, double>> points = {a, b};
  for (int level = 0; level < levels; ++level) {
    std::vector<std::pair<double, double>> finer;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const auto [x0, y0] = points[k];
      const auto [x1, y1] = points[k + 1];
      const double shift = (random.unit() - 0.5) * roughness;
      finer.push_back(points[k]);
      finer.push_back({(x0 + x1) / 2 - (y1 - y0) * shift, (y0 + y1) / 2 + (x1 - x0) * shift});
    }
    finer.push_back(points.back());
    points = std::move(finer);
  }
  return points;
}

void appendPixels(MapFeature& feature, const std::vector<std::pair<double, double>>& points) {
  for (const auto& [x, y] : points) {
    const MapPixel pixel{static_cast<std::int16_t>(std::lround(x)), static_cast<std::int16_t>(std::lround(y))};
    if (feature.points.empty() || feature.points.back().x != pixel.x || feature.points.back().y != pixel.y)
      feature.points.push_back(pixel);
  }
}

// A coastline of about 65,000 pixels: a closed fractal ring around a square of 20,000 pixels.
std::vector<MapFeature> fractalCoastline() {
  RepeatableRandom random{24u};
  const std::pair<double, double> corners[] = {{6000, 6000}, {26000, 6000}, {26000, 26000}, {6000, 26000}};
  MapFeature coast;
  coast.name = "coast";
  for (int side = 0; side < 4; ++side)
    appendPixels(coast, fractalLine(corners[side], corners[(side + 1) % 4], 14, 0.5, random));
  return {coast};
}

// A mosaic of 7 x 5 areas whose borders are fractal lines, each border in the rings of both its
// areas (read the other way round by one), as boroughs come: the import keeps each border once.
std::vector<MapFeature> boroughMosaic() {
  RepeatableRandom random{1898u};
  constexpr int Columns = 7, Rows = 5;
  constexpr double Cell = 4000, Origin = 1000;
  const auto corner = [](int column, int row) { return std::pair<double, double>{Origin + Cell * column, Origin + Cell * row}; };
  std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, std::vector<std::pair<double, double>>> borders;
  const auto border = [&](std::pair<int, int> a, std::pair<int, int> b) {
    const bool turned = b < a;
    auto& line = borders[turned ? std::make_pair(b, a) : std::make_pair(a, b)];
    if (line.empty()) {
      const auto& [from, to] = turned ? std::make_pair(b, a) : std::make_pair(a, b);
      line = fractalLine(corner(from.first, from.second), corner(to.first, to.second), 10, 0.6, random);
    }
    std::vector<std::pair<double, double>> copy = line;
    if (turned) std::reverse(copy.begin(), copy.end());
    return copy;
  };
  std::vector<MapFeature> areas;
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column) {
      MapFeature area;
      area.name = "borough " + std::to_string(areas.size());
      const std::pair<int, int> ring[] = {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}};
      for (int side = 0; side < 4; ++side) appendPixels(area, border(ring[side], ring[(side + 1) % 4]));
      areas.push_back(std::move(area));
    }
  shareBorders(areas);
  return areas;
}

// Where each kept point lies in the Feature read (the kept points are an ordered part of it).
std::vector<std::size_t> keptIndexes(const MapFeature& read, const MapFeature& kept) {
  std::vector<std::size_t> indexes;
  std::size_t at = 0;
  for (const MapPixel& point : kept.points) {
    while (at < read.points.size() && (read.points[at].x != point.x || read.points[at].y != point.y)) ++at;
    indexes.push_back(at);
  }
  return indexes;
}

struct Deviation {
  double max = 0, mean = 0;
  long points = 0;
};

// Each point read against the segment of the kept line it was left out of.
Deviation deviationOf(const std::vector<MapFeature>& read, const std::vector<std::vector<std::size_t>>& kept) {
  Deviation deviation;
  double sum = 0;
  long measured = 0;
  for (std::size_t f = 0; f < read.size(); ++f) {
    const std::vector<std::size_t>& indexes = kept[f];
    deviation.points += static_cast<long>(indexes.size());
    for (std::size_t s = 0; s + 1 < indexes.size(); ++s)
      for (std::size_t k = indexes[s]; k < indexes[s + 1]; ++k) {
        const double d = segmentDistance(read[f].points[k], read[f].points[indexes[s]], read[f].points[indexes[s + 1]]);
        deviation.max = std::max(deviation.max, d);
        sum += d;
        ++measured;
      }
  }
  deviation.mean = measured > 0 ? sum / measured : 0;
  return deviation;
}

// Douglas-Peucker with `tolerance` on each Feature, its ends and joints kept (and a closed one's
// point farthest from its start, as the map keeps them): the indexes kept.
void douglasPeucker(const MapFeature& feature, std::size_t from, std::size_t to, double tolerance,
                    std::vector<std::size_t>& kept) {
  double worst = 0;
  std::size_t at = from;
  for (std::size_t k = from + 1; k < to; ++k) {
    const double d = segmentDistance(feature.points[k], feature.points[from], feature.points[to]);
    if (d > worst) {
      worst = d;
      at = k;
    }
  }
  if (worst <= tolerance) return;
  douglasPeucker(feature, from, at, tolerance, kept);
  kept.push_back(at);
  douglasPeucker(feature, at, to, tolerance, kept);
}

std::vector<std::vector<std::size_t>> douglasPeuckerAll(const std::vector<MapFeature>& features, double tolerance) {
  std::vector<std::vector<std::size_t>> all;
  for (const MapFeature& feature : features) {
    std::vector<std::size_t> fixed = {0};
    for (std::uint32_t joint : feature.joints) fixed.push_back(joint);
    const std::size_t last = feature.points.size() - 1;
    if (fixed.size() == 1 && feature.points[0].x == feature.points[last].x && feature.points[0].y == feature.points[last].y) {
      std::size_t farthest = 1;
      const auto from0 = [&](std::size_t k) {
        return std::hypot(feature.points[k].x - feature.points[0].x, feature.points[k].y - feature.points[0].y);
      };
      for (std::size_t k = 1; k < last; ++k)
        if (from0(k) > from0(farthest)) farthest = k;
      fixed.push_back(farthest);
    }
    fixed.push_back(last);
    std::sort(fixed.begin(), fixed.end());
    std::vector<std::size_t> kept = {0};
    for (std::size_t s = 0; s + 1 < fixed.size(); ++s) {
      douglasPeucker(feature, fixed[s], fixed[s + 1], tolerance, kept);
      kept.push_back(fixed[s + 1]);
    }
    all.push_back(std::move(kept));
  }
  return all;
}

struct ShapeRow {
  std::string name;
  long budget;
  Deviation map, reference;
};
std::vector<ShapeRow>& shapeRows() {
  static std::vector<ShapeRow> rows;
  return rows;
}

// Fits the fixture to the budget (timed), then measures the map and Douglas-Peucker with the
// tolerance that keeps as many points as the map or the fewest more below.
void shapeBench(benchmark::State& state, const char* name, const std::vector<MapFeature>& (*fixture)()) {
  const long budget = state.range(0);
  const std::vector<MapFeature>& read = fixture();
  std::vector<MapFeature> fitted;
  for (auto _ : state) {
    state.PauseTiming();
    fitted = read;
    state.ResumeTiming();
    simplifyToBudget(fitted, budget);
    benchmark::DoNotOptimize(fitted.data());
  }
  // The Features the map kept, each beside the one it was read as (names are distinct).
  std::vector<MapFeature> keptRead;
  std::vector<std::vector<std::size_t>> keptIndex;
  std::size_t from = 0;
  for (const MapFeature& feature : fitted) {
    while (read[from].name != feature.name || read[from].points.front().x != feature.points.front().x) ++from;
    keptRead.push_back(read[from]);
    keptIndex.push_back(keptIndexes(read[from], feature));
    ++from;
  }
  ShapeRow row{name, budget, deviationOf(keptRead, keptIndex), {}};
  double low = 0, high = 1e5;
  for (int step = 0; step < 60; ++step) {
    const double middle = (low + high) / 2;
    long points = 0;
    for (const auto& kept : douglasPeuckerAll(keptRead, middle)) points += static_cast<long>(kept.size());
    (points <= row.map.points ? high : low) = middle;
  }
  row.reference = deviationOf(keptRead, douglasPeuckerAll(keptRead, high));
  shapeRows().push_back(row);
  state.counters["max_px"] = row.map.max;
  state.counters["dp_max_px"] = row.reference.max;
  state.counters["mean_px"] = row.map.mean;
  state.counters["dp_mean_px"] = row.reference.mean;
}

const std::vector<MapFeature>& coastlineFixture() {
  static const std::vector<MapFeature> features = fractalCoastline();
  return features;
}
const std::vector<MapFeature>& mosaicFixture() {
  static const std::vector<MapFeature> features = boroughMosaic();
  return features;
}
void BM_ShapeCoastline(benchmark::State& state) { shapeBench(state, "fractal coastline", coastlineFixture); }
void BM_ShapeMosaic(benchmark::State& state) { shapeBench(state, "borough mosaic", mosaicFixture); }
BENCHMARK(BM_ShapeCoastline)->Arg(500)->Arg(3000)->Arg(18000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeMosaic)->Arg(500)->Arg(3000)->Arg(18000)->Unit(benchmark::kMillisecond);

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
    if (a != reporter.realTimes.end() && b != reporter.realTimes.end() && b->second > 0)
      std::printf("%s: vikomap import / ogr2ogr -spat = %.2f\n", format, a->second / b->second);
  };
  ratio("GeoJSON", "BM_ImportGeoJson/iterations:3/real_time", "BM_Ogr2ogrGeoJson/iterations:3/real_time");
  ratio("GeoPackage", "BM_ImportGeoPackage/iterations:3/real_time",
        "BM_Ogr2ogrGeoPackage/iterations:3/real_time");
  if (!shapeRows().empty()) {
    std::printf("\nshape: map against Douglas-Peucker with the same vertex count (pixels)\n");
    std::printf("%-18s %6s %7s %8s %8s %6s %8s %8s %6s %9s\n", "fixture", "slots", "points", "max",
                "DP max", "ratio", "mean", "DP mean", "ratio", "time ms");
    bool within = true;
    // Google Benchmark runs a case more than once while it settles: the last run of each counts.
    std::map<std::pair<std::string, long>, ShapeRow> last;
    for (const ShapeRow& row : shapeRows()) last[{row.name, row.budget}] = row;
    for (const auto& [key, row] : last) {
      const double maxRatio = row.reference.max > 0 ? row.map.max / row.reference.max : 0;
      const double meanRatio = row.reference.mean > 0 ? row.map.mean / row.reference.mean : 0;
      within = within && maxRatio <= 1 && meanRatio <= 1;
      const std::string bench = std::string(row.name == "borough mosaic" ? "BM_ShapeMosaic/" : "BM_ShapeCoastline/") +
                                std::to_string(row.budget);
      const auto time = reporter.realTimes.find(bench);
      std::printf("%-18s %6ld %7ld %8.2f %8.2f %6.2f %8.3f %8.3f %6.2f %9.2f\n", row.name.c_str(), row.budget,
                  row.map.points, row.map.max, row.reference.max, maxRatio, row.map.mean, row.reference.mean,
                  meanRatio, time == reporter.realTimes.end() ? 0.0 : time->second);
    }
    std::printf("ratios <= 1 everywhere: %s\n", within ? "yes" : "NO");
  }
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(benchDirectory(), ignored);
  return 0;
}
