#include "vikomap/map_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "converter/map_grid.h"
#include "map/fixed_width_lines.h"
#include "map/map_codec.h"
#include "map/number_text.h"
#include "vikomap/centre_and_radius.h"
#include "vikomap/failure.h"
#include "vikomap/map_summary.h"
#include "vikomap/same_file.h"
#include "vikomap/simplify.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* EndText = "Labels begin here";

// The eight header lines of the converter's form for a frame; longitudes west positive, so a
// map east of Greenwich gets negative ones.
std::vector<std::string> headerLinesFor(const MapFrame& frame, const std::string& workName) {
  return {headerNumberLine(frame.originLat, 4),    headerNumberLine(frame.originLon, 4),
          headerNumberLine(frame.pixelsPerDegree, 2), headerNumberLine(frame.mapCentreLat, 4),
          headerNumberLine(frame.mapCentreLon, 4), headerNumberLine(frame.mapRange, 4),
          std::string(FixedReservedLine),         workNameLine(workName)};
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The map's box in degrees (east positive) and the header as the file will be read back, so that
// the pixels agree with the numbers written.
ImportMap mapFor(const std::string& path, const std::string& tag, const MapFrame& frame,
                 double halfWidth, double halfHeight, const std::string& workName) {
  ImportMap map;
  map.path = path;
  map.tag = tag;
  map.headerLines = headerLinesFor(frame, workName);
  for (const std::string& line : map.headerLines)
    if (line.size() != FixedLineLength)
      fail("the map header of " + path + " does not fit the fixed-width lines (\"" + line +
           "\"): choose another radius or centre");
  map.target.header = decodeHeader(joinedLines(map.headerLines));
  const MapHeader& header = map.target.header;
  map.target.west = -static_cast<double>(header.originLon);
  map.target.east = map.target.west + 2 * halfWidth;
  map.target.north = header.originLat;
  map.target.south = map.target.north - 2 * halfHeight;
  return map;
}

// EAST.MAP with tag "nw" is EASTnw.MAP; a single map keeps its name.
std::string taggedPath(const std::string& out, const std::string& tag) {
  if (tag == "  ") return out;
  const fs::path path(out);
  return (path.parent_path() / (path.stem().string() + tag + path.extension().string())).string();
}

std::string workNameFor(const std::string& path) { return fs::path(path).stem().string() + ".dat"; }

// The view range a map opens with: the largest power of two not above its range.
float defaultShowRange(float mapRange) {
  if (!(mapRange > 0)) return 1;
  return std::exp2(std::floor(std::log2(mapRange)));
}

std::string labelLine(const ReadLabel& label, float pixelsPerDegree) {
  return label.text + "," + labelCoordinateText(label.lat, pixelsPerDegree) + "," +
         labelCoordinateText(label.lon, pixelsPerDegree) + "," + numberText(label.showRange);
}

// The map's names are one line each, and hold no byte 26 (which ends a map file).
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == 26) c = ' ';
  return text;
}

}  // namespace

std::vector<ImportMap> planImportMaps(const ImportOptions& options) {
  if (options.out.empty()) fail("no --out file given");
  if (options.pointBudget < 4 || options.pointBudget > MaxPointSlots)
    fail("--points must lie between 4 and " + std::to_string(MaxPointSlots));
  std::vector<ImportMap> maps;
  if (!options.like.empty()) {
    if (!options.centre.empty() || !options.radius.empty() || options.mapCount != 1)
      fail("--like takes the place of --centre, --radius and --maps");
    const LoadedMap like = loadMapFile(options.like);
    const MapHeader& header = like.document->header;
    MapFrame frame;
    frame.originLat = header.originLat;
    frame.originLon = header.originLon;
    frame.pixelsPerDegree = header.pixelsPerDegree;
    frame.mapCentreLat = header.mapCentreLat;
    frame.mapCentreLon = header.mapCentreLon;
    frame.mapRange = header.mapRange;
    // The box has the origin at its north-west corner and the map centre in its middle.
    const double halfWidth = static_cast<double>(header.originLon) - header.mapCentreLon;
    const double halfHeight = static_cast<double>(header.originLat) - header.mapCentreLat;
    if (!(halfWidth > 0) || !(halfHeight > 0))
      fail(options.like + " has its centre not south-east of its origin: no box to fill");
    maps.push_back(mapFor(options.out, "  ", frame, halfWidth, halfHeight, workNameFor(options.out)));
    return maps;
  }
  if (options.centre.empty() || options.radius.empty())
    fail("give --centre and --radius (or --like MAP)");
  const DlgAnswers answers =
      checkedAnswers(options.centre, options.radius, options.mapCount, options.out, false);
  const float mapRadius = mapRadiusFor(answers.radius);
  const MapBox box = computeMapBox(mapRadius, answers.centreLat);
  for (const GridMap& grid :
       gridMaps(answers.centreLat, answers.centreLon, options.out, box, options.mapCount)) {
    MapFrame frame = mapFrameFor(box, mapRadius, grid.mapCentreLat, grid.mapCentreLon);
    // The converter takes every longitude as west; east of Greenwich the signs are the map's.
    if (grid.mapCentreLon > 0) {
      frame.mapCentreLon = -grid.mapCentreLon;
      frame.originLon = -grid.mapCentreLon + box.halfWidthDegrees;
    }
    const std::string path = taggedPath(options.out, grid.gridTag);
    maps.push_back(mapFor(path, grid.gridTag, frame, box.halfWidthDegrees, box.halfHeightDegrees,
                          workNameFor(path)));
  }
  return maps;
}

std::string encodeImportedMap(const ImportMap& map, const std::vector<MapFeature>& features,
                              const std::vector<ReadLabel>& labels) {
  std::vector<std::string> lines = map.headerLines;
  for (const MapFeature& feature : features) {
    lines.emplace_back(FixedFeatureStartLine);
    lines.push_back(featureNameLine(feature.colour, oneLine(feature.name)));
    for (const MapPixel& point : feature.points) {
      if (!pointFits(point.x, point.y))
        fail("a point of " + map.path + " does not fit the fixed-width lines");
      lines.push_back(pointLine(point.x, point.y));
    }
  }
  lines.emplace_back(FixedEndMarkerLine);
  if (!labels.empty()) {
    lines.push_back(std::string("0,") + EndText);
    for (const ReadLabel& label : labels)
      lines.push_back(labelLine(label, map.target.header.pixelsPerDegree));
  }
  return joinedLines(lines);
}

void runImport(const ImportOptions& options, std::ostream& out, std::ostream& err) {
  const std::vector<ImportMap> maps = planImportMaps(options);
  std::vector<ReadTarget> targets;
  ReadOptions read = options.read;
  for (const ImportMap& map : maps) {
    targets.push_back(map.target);
    read.outputs.push_back(map.path);
    if (!options.like.empty()) refuseInputAsOutput(map.path, {options.like});
  }
  ReadReport report;
  std::vector<ReadResult> results = readSources(read, targets, &report);
  for (const std::string& warning : report.warnings) err << "vikomap: warning: " << warning << "\n";

  // The maps of a grid are put in place together: a kill never leaves old and new ones mixed.
  StagingDirectory staging(maps.front().path);
  std::ostringstream written;  // the summary lines, said once the maps are in place
  std::vector<std::string> empty;
  for (std::size_t k = 0; k < maps.size(); ++k) {
    const ImportMap& map = maps[k];
    ReadResult& result = results[k];
    if (result.features.empty() && result.labels.empty()) {
      empty.push_back(map.path);
      continue;
    }
    const SimplifyResult fitted = simplifyToBudget(result.features, options.pointBudget);
    const long pointsDropped = result.pointsDropped + fitted.pointsDropped;
    const long featuresDropped = result.featuresDropped + fitted.featuresDropped;

    std::vector<ReadLabel>& labels = result.labels;
    const float showRange = defaultShowRange(map.target.header.mapRange);
    for (ReadLabel& label : labels)
      if (!label.rangeGiven) label.showRange = showRange;

    writeStagedFile(staging.directory / fs::path(map.path).filename(),
                    encodeImportedMap(map, result.features, labels));
    long keptPoints = 0;
    for (const MapFeature& feature : result.features) keptPoints += static_cast<long>(feature.points.size());
    written << "wrote " << map.path << ": " << result.features.size() << " features in "
        << fitted.slotsAfter << " of " << options.pointBudget << " slots, " << labels.size()
        << " labels; kept " << keptPoints << " of " << result.pointsRead << " points";
    if (pointsDropped + featuresDropped > 0)
      written << " (dropped " << pointsDropped << " points and " << featuresDropped << " of "
              << result.featuresRead << " features to fit)";
    // Fitted while reading and again, the two deviations add up to a bound.
    char deviation[32];
    std::snprintf(deviation, sizeof deviation, "%.1f", result.maxDeviation + fitted.maxDeviation);
    written << ", max deviation " << (result.maxDeviation > 0 ? "<= " : "") << deviation << " px";
    if (result.labelsRead > static_cast<long>(labels.size()))
      written << ", dropped " << result.labelsRead - static_cast<long>(labels.size())
              << " labels past " << HostLabelLimit;
    written << "\n";
  }
  publish(staging, staging.directory);
  out << written.str();
  if (report.skippedRecords > 0)
    out << "skipped " << report.skippedRecords
        << (report.skippedRecords == 1 ? " record" : " records")
        << " whose coordinates are not finite, lie far outside the area of use of their CRS or do "
           "not turn into WGS 84\n";
  if (!empty.empty()) {
    std::string names;
    for (const std::string& name : empty) names += (names.empty() ? "" : ", ") + name;
    fail("nothing from the sources falls inside the box of " + names + ": not written");
  }
}
