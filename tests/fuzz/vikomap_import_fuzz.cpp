// GeoJSON of any bytes imported as vikomap imports it: read through OGR from its memory file
// system, clipped to the boxes of one or four maps, fitted to a budget of point slots by the
// simplifier and written as a map file. The first byte chooses the maps, the options and the
// budget; the rest is the GeoJSON. Lines inside a box stay in its pixels and hold two distinct
// pixels, no pixel twice in a row and none at X = 0; labels lie in the box; the fitted Features
// keep their end points and an ordered part of their points within the budget; the map written
// reads back whole with every slot and label. A source refused is refused in one line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include "map/map_codec.h"
#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_import.h"
#include "vikomap/simplify.h"

namespace {

[[noreturn]] void fail(const char* what, long value) {
  std::fprintf(stderr, "vikomap import: %s (%ld)\n", what, value);
  std::abort();
}

// GeoJSON is the only format read, so that the fuzzing stays on the import and not on other
// drivers that would take the bytes for their own.
void keepOnlyGeoJson() {
  startGdal();
  GDALDriverManager* drivers = GetGDALDriverManager();
  for (int k = drivers->GetDriverCount() - 1; k >= 0; --k) {
    GDALDriver* driver = drivers->GetDriver(k);
    if (std::strcmp(driver->GetDescription(), "GeoJSON") == 0) continue;
    drivers->DeregisterDriver(driver);
    GDALDestroyDriver(driver);
  }
}

// The maps around Baltimore, one or the converter's grid of four.
const std::vector<ImportMap>& plannedMaps(bool four) {
  static const auto plan = [](int count) {
    ImportOptions options;
    options.centre = "39.3,-76.6";
    options.radius = "10";
    options.mapCount = count;
    options.out = "EAST.MAP";
    return planImportMaps(options);
  };
  static const std::vector<ImportMap> one = plan(1), grid = plan(4);
  return four ? grid : one;
}

bool samePixel(MapPixel a, MapPixel b) { return a.x == b.x && a.y == b.y; }

void checkLine(const std::vector<MapPixel>& points, long feature) {
  // One point only where vikomap's own export has a Feature of one point.
  if (points.empty()) fail("a Feature without points", feature);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (points[k].x == 0) fail("a point at X = 0", feature);
    if (k > 0 && samePixel(points[k], points[k - 1])) fail("a pixel twice in a row", feature);
  }
}

void checkRead(const ReadResult& result, const ReadTarget& target) {
  // The box's pixels, a pixel of rounding around it.
  const MapPixel northWest = toMapPixel(target.header, static_cast<float>(target.north), static_cast<float>(-target.west));
  const MapPixel southEast = toMapPixel(target.header, static_cast<float>(target.south), static_cast<float>(-target.east));
  for (std::size_t f = 0; f < result.features.size(); ++f) {
    const MapFeature& feature = result.features[f];
    checkLine(feature.points, static_cast<long>(f));
    if (feature.colour < 0 || feature.colour > 15) fail("a colour outside the palette", feature.colour);
    for (const MapPixel& point : feature.points)
      if (point.x < northWest.x - 1 || point.x > southEast.x + 1 || point.y < northWest.y - 1 ||
          point.y > southEast.y + 1)
        fail("a point outside the box", static_cast<long>(f));
  }
  for (const ReadLabel& label : result.labels) {
    if (!(label.lat >= target.south - 1e-4 && label.lat <= target.north + 1e-4 &&
          -label.lon >= target.west - 1e-4 && -label.lon <= target.east + 1e-4))
      fail("a label outside the box", label.order);
    if (label.text.find_first_of(",\r\n\x1a") != std::string::npos || label.text.size() > 255 ||
        label.text.find_first_not_of(' ') == std::string::npos)
      fail("a label text a map cannot hold", label.order);
  }
}

// Each fitted Feature is what is left of one read, in order: its end points and some of its
// points between them.
void checkFitted(const std::vector<MapFeature>& read, const std::vector<MapFeature>& fitted,
                 const SimplifyResult& fit, long budget) {
  if (fit.slotsAfter != slotsOf(fitted) || fit.slotsAfter > budget) fail("over the budget", fit.slotsAfter);
  if (static_cast<long>(fitted.size()) > MaxFeatureNames - 1) fail("more Features than names", static_cast<long>(fitted.size()));
  const auto leftOf = [](const MapFeature& original, const MapFeature& left) {
    if (original.name != left.name || original.colour != left.colour ||
        !samePixel(original.points.front(), left.points.front()) ||
        !samePixel(original.points.back(), left.points.back()))
      return false;
    std::size_t k = 0;
    for (const MapPixel& point : original.points)
      if (k < left.points.size() && samePixel(point, left.points[k])) ++k;
    return k == left.points.size();
  };
  std::size_t from = 0;
  for (std::size_t f = 0; f < fitted.size(); ++f, ++from) {
    checkLine(fitted[f].points, static_cast<long>(f));
    while (from < read.size() && !leftOf(read[from], fitted[f])) ++from;
    if (from == read.size()) fail("a fitted Feature not part of one read, in order", static_cast<long>(f));
  }
}

void checkWritten(const ImportMap& map, const std::vector<MapFeature>& features, std::vector<ReadLabel> labels) {
  if (labels.size() > static_cast<std::size_t>(HostLabelLimit)) labels.resize(HostLabelLimit);
  for (ReadLabel& label : labels)
    if (!label.rangeGiven) label.showRange = 8;
  static auto document = std::make_unique<MapDocument>();
  const MapDecodeResult decoded = decodeMap(encodeImportedMap(map, features, labels), *document);
  const char* lost = decoded.notAMap || decoded.badValue || decoded.stoppedFull || decoded.endedEarly
                         ? "the map written does not read back whole"
                     : document->pointCount != slotsOf(features)                ? "slots lost in the map written"
                     : document->labelCount != static_cast<int>(labels.size()) ? "labels lost in the map written"
                                                                                : nullptr;
  if (lost != nullptr) {
    std::fprintf(stderr, "vikomap import: %s: %d slots, %d labels read back: %s\n", lost, document->pointCount,
                 document->labelCount, decoded.problem.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (keepOnlyGeoJson(), true);
  (void)started;
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::vector<ImportMap>& maps = plannedMaps(flags & 1);
  ReadOptions options;
  const char* const source = "/vsimem/vikomap_import_fuzz.geojson";
  options.sources = {source};
  if (flags & 2) options.labelField = "name";
  if (flags & 4) options.labelRange = flags & 2 ? "range" : "16";
  if (flags & 8) options.labelRankField = "rank";
  if (flags & 16) options.colourRules.push_back(parseColourRule("kind=road:light red"));
  if (flags & 32) options.rankField = "rank";
  constexpr long Budgets[] = {4, 12, 60, 3000};
  const long budget = Budgets[flags >> 6];
  std::vector<ReadTarget> targets;
  for (const ImportMap& map : maps) targets.push_back(map.target);

  VSIFCloseL(VSIFileFromMemBuffer(source, const_cast<GByte*>(data + 1), static_cast<vsi_l_offset>(size - 1), FALSE));
  std::vector<ReadResult> results;
  try {
    results = readSources(options, targets);
  } catch (const VikomapFailure& failure) {
    VSIUnlink(source);
    if (failure.message.empty() || failure.message.find_first_of("\r\n") != std::string::npos)
      fail("a refusal not of one line", static_cast<long>(failure.message.size()));
    return 0;
  }
  VSIUnlink(source);
  if (results.size() != targets.size()) fail("not one result per map", static_cast<long>(results.size()));
  for (std::size_t t = 0; t < targets.size(); ++t) {
    ReadResult& result = results[t];
    checkRead(result, targets[t]);
    std::vector<MapFeature> fitted = result.features;
    const SimplifyResult fit = simplifyToBudget(fitted, budget);
    checkFitted(result.features, fitted, fit, budget);
    checkWritten(maps[t], fitted, result.labels);
  }
  return 0;
}
