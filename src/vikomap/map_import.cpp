/*
 * Builds map files from GIS sources. planImportMaps turns the options into one ImportMap for each
 * output, with its header lines and its box in degrees; runImport hands the boxes to readSources,
 * fits each result to the point budget, encodes it and stages the bytes, then publishes the maps
 * together. The header text is made first and decoded again, so that the box's origin and the
 * pixel scale are those a reader of the file will get. Header and label longitudes are positive to
 * the west, box longitudes to the east, so the sign turns at each crossing.
 */
#include "vikomap/map_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "converter/map_grid.h"
#include "converter/map_output.h"
#include "map/fixed_width_lines.h"
#include "map/map_codec.h"
#include "map/number_text.h"
#include "platform/text.h"
#include "vikomap/centre_and_radius.h"
#include "vikomap/failure.h"
#include "vikomap/map_summary.h"
#include "vikomap/maplist_file.h"
#include "vikomap/same_file.h"
#include "vikomap/simplify.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

namespace {

// The name that goes with the EndMarker; both encoders write it ahead of the labels.
constexpr const char* EndText = "Labels begin here";

// Splits at CR LF and drops the separators. The last line needs its CR LF as well, since the loop
// moves on from the one it finds.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A document for the encodings of the editor; large, so on the heap.
std::unique_ptr<MapDocument> editorDocument(const MapHeader& header) {
  auto document = std::make_unique<MapDocument>();
  document->header = header;
  return document;
}

// The eight header lines for a frame; longitudes west positive, so a map east of Greenwich gets
// negative ones. The editor's form writes each number in full with the editor's own comments;
// the converter's form has fixed-width numbers.
std::vector<std::string> headerLinesFor(const MapFrame& frame, const std::string& workName,
                                        MapEncoding encoding) {
  // Both of the editor's encodings take this way; workName matters to the fixed-width form only.
  if (encoding != MapEncoding::Fixed) {
    MapHeader header;
    header.originLat = frame.originLat;
    header.originLon = frame.originLon;
    header.pixelsPerDegree = frame.pixelsPerDegree;
    header.mapCentreLat = frame.mapCentreLat;
    header.mapCentreLon = frame.mapCentreLon;
    header.mapRange = frame.mapRange;
    header.reserved = 0;
    header.comments = {"", "", "", "Pixels per degree", "LAT of CENTER", "LON of CENTER",
                       "Map range from center", "Reserved"};
    header.formatLine = "ASCII";
    // Encoding a document that has a header but no points or labels lets encodeMap do the number
    // formatting, so the header cannot differ from the one encodeForEditor writes later. The
    // resize then cuts off whatever follows the header lines.
    std::vector<std::string> lines =
        linesOf(encodeMap(*editorDocument(header), encoding == MapEncoding::Compressed));
    lines.resize(MapHeaderLines);
    return lines;
  }
  const auto fixed = fixedHeaderLines(frame, workName);
  return {fixed.begin(), fixed.end()};
}

// Ends every line with CR LF, the last one included, which is the form decodeHeader is given and
// the fixed-width file is written in.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The map's box in degrees (east positive) and the header as the file will be read back, so that
// the pixels agree with the numbers written.
ImportMap mapFor(const std::string& path, const std::string& tag, const MapFrame& frame,
                 double halfWidth, double halfHeight, const std::string& workName,
                 MapEncoding encoding) {
  ImportMap map;
  map.path = path;
  map.tag = tag;
  map.encoding = encoding;
  map.headerLines = headerLinesFor(frame, workName, encoding);
  // A number too wide for its column changes the length of its line. Only the fixed-width form
  // depends on columns, so only there is another length refused.
  for (const std::string& line : map.headerLines)
    if (encoding == MapEncoding::Fixed && line.size() != FixedLineLength)
      fail("the map header of " + path + " does not fit the fixed-width lines (\"" + line +
           "\"): choose another radius or centre, or leave out --encoding fixed");
  // Decoding the text just made brings in the rounding of the written numbers. Pixels computed
  // from the unrounded frame could be off against the header that a reader sees.
  map.target.header = decodeHeader(joinedLines(map.headerLines));
  const MapHeader& header = map.target.header;
  // The origin is the north-west corner. With originLon 77.25 and halfWidth 0.5 the box runs from
  // -77.25 to -76.25; with originLat 39.5 and halfHeight 0.25 it runs from 39.5 down to 39.
  map.target.west = -static_cast<double>(header.originLon);
  map.target.east = map.target.west + 2 * halfWidth;
  map.target.north = header.originLat;
  map.target.south = map.target.north - 2 * halfHeight;
  return map;
}

// The box of --like reaches as far as the map's own points and labels, placed as the export
// places them.
void takeInContent(ReadTarget& target, const MapDocument& document) {
  // Only ever widens the box: content inside it changes nothing.
  const auto take = [&target](double lon, double lat) {
    target.west = std::min(target.west, lon);
    target.east = std::max(target.east, lon);
    target.south = std::min(target.south, lat);
    target.north = std::max(target.north, lat);
  };
  // Slots with x 0 are skipped because their y is a colour, not a position; taken as places they
  // would stretch the box for no reason.
  for (int slot = 1; slot <= document.pointCount; ++slot)
    if (document.x[slot] != 0) {
      const GisPlace place = gisPlace(target.header, document.x[slot], document.y[slot]);
      take(place.lon, place.lat);
    }
  for (int k = 1; k <= document.labelCount; ++k)
    take(-gisNumber(document.labelLon[k]), gisNumber(document.labelLat[k]));
}

// A box past a pole has no place on the earth: refused in one line.
void refusePastPole(const ImportMap& map) {
  const auto past = [&map](double lat, const char* pole) {
    fail("the box of " + map.path + " reaches latitude " + numberText(static_cast<float>(lat)) +
         ", past the " + pole + " pole: give a smaller --radius or a centre further from it");
  };
  // The limits are strict, so a box that ends exactly on a pole passes. The test reads the box
  // mapFor derived from the decoded header, so it can run only after mapFor.
  if (map.target.north > 90) past(map.target.north, "north");
  if (map.target.south < -90) past(map.target.south, "south");
}

// EAST.MAP with tag "nw" is EASTnw.MAP; a single map keeps its name.
std::string taggedPath(const std::string& out, const std::string& tag) {
  // Two blanks are the tag of a single map. The tag goes between stem and extension and the
  // directory is kept, so all maps of a grid lie side by side, which the shared staging directory
  // in runImport relies on.
  if (tag == "  ") return out;
  const fs::path path(out);
  return (path.parent_path() / (path.stem().string() + tag + path.extension().string())).string();
}

// The stem of the output with .dat, for the fixed-width header; standard output has no stem, so it
// gets a set name.
std::string workNameFor(const std::string& path) {
  if (path == "-" || path == "/vsistdout/") return "VIKOMAP.dat";
  return fs::path(path).stem().string() + ".dat";
}

// "W,S,E,N" as four numbers.
bool readBox(const std::string& text, double box[4]) {
  std::size_t position = 0;
  for (int k = 0; k < 4; ++k) {
    // The last field runs to the end of the text, so a fifth number is not ignored: in "1,2,3,4,5"
    // the fourth field is "4,5", strtod stops at the comma and the box is refused.
    const std::size_t comma = k < 3 ? text.find(',', position) : text.size();
    if (comma == std::string::npos) return false;
    const std::string field = text.substr(position, comma - position);
    char* end = nullptr;
    box[k] = std::strtod(field.c_str(), &end);
    // An empty field needs its own test, because strtod converts nothing there and leaves end on
    // the terminating null, as after a good number. The isfinite test refuses "inf", "nan" and
    // numbers too large for a double.
    if (field.empty() || *end != '\0' || !std::isfinite(box[k])) return false;
    position = comma + 1;
  }
  return true;
}

// A number with `places` decimals, as text.
std::string decimalText(double value, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// The view range a map opens with: the largest power of two not above its range.
float defaultShowRange(float mapRange) {
  // The negated test catches NaN as well as zero and negative ranges, for which the logarithm
  // gives no usable power.
  if (!(mapRange > 0)) return 1;
  // A range of 20 has log2 of about 4.32, floored to 4, which gives 16; a range of 0.7 gives 0.5.
  return std::exp2(std::floor(std::log2(mapRange)));
}

// The map's names are one line each, and hold no byte 26 (which ends a map file).
std::string oneLine(std::string text) {
  // Each such byte becomes one blank, so the length of the text stays the same.
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == 26) c = ' ';
  return text;
}

// When the sources lie around the centre with its two numbers swapped, and not around the centre
// itself, the numbers were likely given longitude first: said, with the centre to give instead.
std::string swappedCentreHint(const ImportOptions& options, const ReadReport& report) {
  // There is nothing to compare with when the box came from --like or the extent of the sources is
  // unknown.
  if (!options.like.empty() || !report.extentKnown) return "";
  const Centre centre = parseCentre(options.centre);
  // Within a degree of the data: a centre is typed to a few digits.
  const auto inData = [&report](double lat, double lon) {
    return lat >= report.extentSouth - 1 && lat <= report.extentNorth + 1 &&
           lon >= report.extentWest - 1 && lon <= report.extentEast + 1;
  };
  // For --centre -76.5,38.9 and sources around latitude 38.9 and longitude -76.5, the swapped pair
  // lies in the data and the pair as given does not, so the hint is made. A second number beyond
  // 90 could not be a latitude, which rules a swap out, and a centre that fits as given needs no
  // hint.
  if (std::fabs(centre.lon) > 90 || !inData(centre.lon, centre.lat) || inData(centre.lat, centre.lon))
    return "";
  // The hint is put together from the typed text rather than the parsed numbers, so the digits
  // come back just as they were entered.
  const std::size_t comma = options.centre.find(',');
  const std::string first(trimBlanks(std::string_view(options.centre).substr(0, comma)));
  const std::string second(trimBlanks(std::string_view(options.centre).substr(comma + 1)));
  const std::string swapped = second + "," + first;
  return "; the sources lie around " + swapped + ": did you mean --centre " + swapped +
         " (latitude first)?";
}

}  // namespace

bool writesToStandardOutput(const ImportOptions& options) {
  return options.out == "-" || options.out == "/vsistdout/";
}

// Finds the centre and radius whose map, or grid of maps, covers the box. It lays out the grid
// once for a radius of one, measures how far that reaches from the centre, and scales up. The
// result is text because planImportMaps passes it through the same checks as a typed --centre and
// --radius, and runImport prints it for the user.
CoveringFrame frameCovering(const std::string& bbox, int mapCount) {
  double box[4] = {};
  if (!readBox(bbox, box))
    fail("bad --bbox \"" + bbox + "\" (give WEST,SOUTH,EAST,NORTH in degrees, e.g. -76.5,38.8,-76,39.1)");
  const double west = box[0], south = box[1], east = box[2], north = box[3];
  // WEST must be below EAST, so a box across the 180 degree meridian cannot be given. The latitude
  // limit also keeps the division by coverLon away from the poles, where a degree of longitude
  // shrinks to nothing.
  if (!(west < east) || !(south < north) || west < -180 || east > 180 || south < -80 || north > 80)
    fail("bad --bbox \"" + bbox + "\": WEST below EAST and SOUTH below NORTH, within 180 degrees "
         "of longitude and 80 of latitude");
  const float centreLat = static_cast<float>((south + north) / 2);
  const float centreLon = static_cast<float>((west + east) / 2);
  // The grid's maps scale with the radius: what one nautical mile covers, and the radius that
  // covers the box, a little rounded up.
  const MapBox unit = computeMapBox(mapRadiusFor(1), centreLat);
  double coverLat = 0, coverLon = 0;
  // The reach is that of the farthest map: the distance of its centre from the grid's centre plus
  // half its own size. For a single map centred on the box this is just half the size.
  for (const GridMap& grid : gridMaps(centreLat, centreLon, "BBOX", unit, mapCount)) {
    coverLat = std::max(coverLat, static_cast<double>(std::fabs(grid.mapCentreLat - centreLat) + unit.halfHeightDegrees));
    coverLon = std::max(coverLon, static_cast<double>(std::fabs(grid.mapCentreLon - centreLon) + unit.halfWidthDegrees));
  }
  // The larger of the two radii is needed to cover both directions. For a box 0.5 degrees each
  // way, with a reach of 0.02 degrees in latitude and 0.025 in longitude, they are 12.5 and 10, so
  // 12.5 is taken.
  const double radius = std::max((north - south) / 2 / coverLat, (east - west) / 2 / coverLon);
  CoveringFrame frame;
  frame.centre = decimalText(centreLat, 4) + "," + decimalText(centreLon, 4);
  // Adds 0.1 percent and rounds up to two decimals, so that the rounding of the centre and radius
  // to text does not leave the box's edge uncovered: 12.5 becomes 1251.25, then 1252, then
  // "12.52".
  frame.radius = decimalText(std::ceil(radius * 100 * 1.001) / 100, 2);
  return frame;
}

// Checks the options and plans each output map without reading a source or writing a file. The box
// comes from one of three places: the map named by --like, a --bbox turned into centre and radius,
// or --centre and --radius as given. The --like branch returns early with exactly one map; the
// others share the grid code below it.
std::vector<ImportMap> planImportMaps(const ImportOptions& options) {
  if (options.out.empty()) fail("no --out file given");
  if (writesToStandardOutput(options) && !options.maplist.empty())
    fail("--maplist lists the map files written: a map on standard output has none");
  // Four slots hold one Feature of two points: its FeatureStart, the points and the EndMarker.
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
    // Longitudes are positive to the west here, so a centre east of the origin has the smaller
    // number and halfWidth comes out positive. The negated tests also refuse a NaN from the
    // header.
    if (!(halfWidth > 0) || !(halfHeight > 0))
      fail(options.like + " has its centre not south-east of its origin: no box to fill");
    maps.push_back(mapFor(options.out, "  ", frame, halfWidth, halfHeight,
                          workNameFor(options.out), options.encoding));
    // Must follow mapFor, which sets the box this call widens. The header stays as it is: only the
    // area read from the sources grows.
    takeInContent(maps.back().target, *like.document);
    return maps;
  }
  // The --like branch has already returned with its single map, so this concerns only grids.
  // Refusing them here is what lets runImport keep one string for the stream.
  if (writesToStandardOutput(options) && options.mapCount != 1)
    fail("a grid of " + std::to_string(options.mapCount) + " maps cannot go to standard output");
  CoveringFrame given{options.centre, options.radius};
  if (!options.bbox.empty()) {
    if (!options.centre.empty() || !options.radius.empty())
      fail("--bbox takes the place of --centre and --radius");
    given = frameCovering(options.bbox, options.mapCount);
  }
  if (given.centre.empty() || given.radius.empty())
    fail("give --centre and --radius (or --bbox WEST,SOUTH,EAST,NORTH, or --like MAP)");
  // On standard output a plain name stands in for the "-" or the device path when the answers are
  // checked.
  const std::string resultName = writesToStandardOutput(options) ? "VIKOMAP" : options.out;
  const DlgAnswers answers =
      checkedAnswers(given.centre, given.radius, options.mapCount, resultName, false);
  const float mapRadius = mapRadiusFor(answers.radius);
  const MapBox box = computeMapBox(mapRadius, answers.centreLat);
  for (const GridMap& grid :
       gridMaps(answers.centreLat, answers.centreLon, options.out, box, options.mapCount)) {
    MapFrame frame = mapFrameFor(box, mapRadius, grid.mapCentreLat, grid.mapCentreLon);
    // The converter takes every longitude as west; east of Greenwich the signs are the map's.
    if (grid.mapCentreLon > 0) {
      // The centre's sign is turned to west positive, and the origin lies half a width further
      // west, which is the larger number: a centre at 10 east with a half width of 0.5 gets
      // mapCentreLon -10 and originLon -9.5, so mapFor puts the west edge at 9.5.
      frame.mapCentreLon = -grid.mapCentreLon;
      frame.originLon = -grid.mapCentreLon + box.halfWidthDegrees;
    }
    const std::string path = taggedPath(options.out, grid.gridTag);
    maps.push_back(mapFor(path, grid.gridTag, frame, box.halfWidthDegrees, box.halfHeightDegrees,
                          workNameFor(path), options.encoding));
    refusePastPole(maps.back());
  }
  return maps;
}

namespace {

// The converter's fixed-width form: names cut to 6 columns, labels after the end text.
std::string encodeFixedWidth(const ImportMap& map, const std::vector<MapFeature>& features,
                             const std::vector<ReadLabel>& labels) {
  std::vector<std::string> lines = map.headerLines;
  for (const MapFeature& feature : features) {
    lines.emplace_back(FixedFeatureStartLine);
    lines.push_back(featureNameLine(feature.colour, oneLine(feature.name)));
    for (const MapPixel& point : feature.points) {
      // The check comes before the line is made, so a coordinate too large for its columns stops
      // the import instead of spoiling the line.
      if (!pointFits(point.x, point.y))
        fail("a point of " + map.path + " does not fit the fixed-width lines");
      lines.push_back(pointLine(point.x, point.y));
    }
  }
  lines.emplace_back(FixedEndMarkerLine);
  // Without labels the file ends at the EndMarker line, with no end text after it.
  if (!labels.empty()) {
    const float pixelsPerDegree = map.target.header.pixelsPerDegree;
    lines.push_back(endTextLine(EndText));
    for (const ReadLabel& label : labels)
      lines.push_back(labelLine(label.text, label.lat, label.lon, label.showRange, pixelsPerDegree));
    const ReadLabel& last = labels.back();
    // Only the last label is tested: when it would read as blank, one more empty line closes the
    // file.
    if (labelReadsAsBlank(last.lat, last.lon, pixelsPerDegree)) lines.emplace_back();
  }
  return joinedLines(lines);
}

// The editor's ASCII or COMPRESSED encoding, as the editor saves the same document.
std::string encodeForEditor(const ImportMap& map, const std::vector<MapFeature>& features,
                            const std::vector<ReadLabel>& labels) {
  // Fills the arrays from index 1, as mapFeatures reads them: a slot with x 0 and the colour for
  // each FeatureStart, then its points, with the names counted separately in the same order.
  std::unique_ptr<MapDocument> document = editorDocument(map.target.header);
  int slot = 0, name = 0;
  for (const MapFeature& feature : features) {
    // The 2 stands for this Feature's own start and the EndMarker still to come: a first Feature
    // of 3 points needs 5 slots. In the same way the names need room for this one and the end
    // text.
    if (slot + 2 + static_cast<int>(feature.points.size()) > MaxPointSlots ||
        name + 2 > MaxFeatureNames)
      fail(map.path + " holds more than a map can");
    ++slot;
    document->x[slot] = 0;
    document->y[slot] = static_cast<std::int16_t>(feature.colour);
    document->featureNames[++name] = feature.name;
    for (const MapPixel& point : feature.points) {
      ++slot;
      document->x[slot] = point.x;
      document->y[slot] = point.y;
    }
  }
  // The EndMarker is also a slot with x 0 and takes a name like a FeatureStart. It must be the
  // last slot counted in pointCount, since that position is what tells it from the start of
  // another Feature.
  document->x[++slot] = 0;
  document->y[slot] = 0;
  document->featureNames[++name] = EndText;
  document->pointCount = slot;
  document->featureNameCount = name;
  for (const ReadLabel& label : labels) {
    // Labels past the limit are left out, whereas too many points or names stop the import.
    if (document->labelCount == MaxLabels) break;
    const int k = ++document->labelCount;
    document->labelText[k] = label.text;
    document->labelLat[k] = label.lat;
    document->labelLon[k] = label.lon;
    document->labelShowRange[k] = label.showRange;
  }
  const bool compressed = map.encoding == MapEncoding::Compressed;
  // The test needs the finished document, because a single point outside the frame rules out the
  // encoding for the whole map.
  if (compressed && !canCompress(*document))
    fail("the points of " + map.path + " do not all lie in the COMPRESSED frame (X 0-" +
         std::to_string(CompressedMaxX) + ", Y 0-" + std::to_string(CompressedMaxY) +
         "): give --encoding ascii");
  return encodeMap(*document, compressed);
}

}  // namespace

std::string encodeImportedMap(const ImportMap& map, const std::vector<MapFeature>& features,
                              const std::vector<ReadLabel>& labels) {
  return map.encoding == MapEncoding::Fixed ? encodeFixedWidth(map, features, labels)
                                            : encodeForEditor(map, features, labels);
}

// Runs the whole import. Nothing is put in place until every map has been read, fitted and
// encoded, and the summary is held back until then too, so a failure on the way leaves neither a
// part of a grid nor a line claiming a map was written.
void runImport(const ImportOptions& options, std::ostream& out, std::ostream& err,
               PublishStep publishStep) {
  const std::vector<ImportMap> maps = planImportMaps(options);
  const bool toStream = writesToStandardOutput(options);
  // When the map itself goes to standard output, the messages go to the error stream so that they
  // do not mix with its bytes.
  std::ostream& said = toStream ? err : out;  // the closing lines
  if (!options.bbox.empty()) {
    const CoveringFrame frame = frameCovering(options.bbox, options.mapCount);
    said << "--bbox " << options.bbox << ": --centre " << frame.centre << " --radius "
         << frame.radius << "\n";
  }
  std::vector<ReadTarget> targets;
  // A copy, because the paths of the maps about to be written are added to it for readSources.
  ReadOptions read = options.read;
  for (const ImportMap& map : maps) {
    targets.push_back(map.target);
    read.outputs.push_back(map.path);
    // Refused before any source is read, so that the map given as a model cannot be replaced by
    // the result.
    if (!options.like.empty()) refuseInputAsOutput(map.path, {options.like});
  }
  ReadReport report;
  std::vector<ReadResult> results = readSources(read, targets, &report);
  for (const std::string& warning : report.warnings) err << "vikomap: warning: " << warning << "\n";

  // The maps of a grid are put in place together: a kill never leaves old and new ones mixed.
  std::optional<StagingDirectory> staging;
  // The first path is enough to choose the place, since taggedPath gives every map the same
  // directory.
  if (!toStream) staging.emplace(maps.front().path, publishStep);
  std::string streamed;  // the map for standard output, written once it is whole
  std::ostringstream written;  // the summary lines, said once the maps are in place
  std::vector<std::string> empty;
  std::vector<fs::path> writtenPaths;
  for (std::size_t k = 0; k < maps.size(); ++k) {
    const ImportMap& map = maps[k];
    ReadResult& result = results[k];
    // A map with neither Features nor labels is not written but noted, and the end of the function
    // decides whether that is a warning or a failure.
    if (result.features.empty() && result.labels.empty()) {
      empty.push_back(map.path);
      continue;
    }
    // The fitting works on result.features itself, so the encoding and the counts below must come
    // after it.
    const SimplifyResult fitted = simplifyToBudget(result.features, options.pointBudget);
    // Points and Features may already have been dropped while reading; the summary gives the sum
    // of both passes.
    const long pointsDropped = result.pointsDropped + fitted.pointsDropped;
    const long featuresDropped = result.featuresDropped + fitted.featuresDropped;

    std::vector<ReadLabel>& labels = result.labels;
    const float showRange = defaultShowRange(map.target.header.mapRange);
    // A label whose source gave a range keeps it; the rest open with the map's own view range.
    for (ReadLabel& label : labels)
      if (!label.rangeGiven) label.showRange = showRange;

    const std::string bytes = encodeImportedMap(map, result.features, labels);
    // At most one map gets here when streaming, as planImportMaps refuses a grid, so the
    // assignment overwrites nothing.
    if (toStream) streamed = bytes;
    else writeStagedFile(staging->directory / fs::path(map.path).filename(), bytes);
    writtenPaths.push_back(map.path);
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
    // With 0.8 px from reading and 0.5 px from fitting the line says "<= 1.3 px". With nothing
    // from reading, the fitting's 0.5 is given without the sign, being a measured value and not a
    // bound.
    std::snprintf(deviation, sizeof deviation, "%.1f", result.maxDeviation + fitted.maxDeviation);
    written << ", max deviation " << (result.maxDeviation > 0 ? "<= " : "") << deviation << " px";
    // The labels read but no longer in the list are those cut at HostLabelLimit.
    if (result.labelsRead > static_cast<long>(labels.size()))
      written << ", dropped " << result.labelsRead - static_cast<long>(labels.size())
              << " labels past " << HostLabelLimit;
    written << "\n";
  }
  if (toStream) {
    // If the map came out empty, streamed is empty too: no bytes are written and the failure at
    // the end reports it.
    out.write(streamed.data(), static_cast<std::streamsize>(streamed.size()));
    out.flush();
    if (!out) fail("cannot write to standard output");
  } else {
    // Comes before the maplist, so that the list never names maps that are not yet in place. Only
    // paths really written are listed, and with none the list is left alone.
    publish(*staging, staging->directory);
    if (!options.maplist.empty() && !writtenPaths.empty()) {
      const int entries = writeMaplist(writtenPaths, options.maplist, true, publishStep);
      written << "listed " << entries << (entries == 1 ? " map" : " maps") << " in "
              << options.maplist << "\n";
    }
  }
  said << written.str();
  if (report.skippedRecords > 0)
    said << "skipped " << report.skippedRecords
        << (report.skippedRecords == 1 ? " record" : " records")
        << " whose coordinates are not finite, lie far outside the area of use of their CRS or do "
           "not turn into WGS 84\n";
  if (empty.empty()) return;
  std::string names;
  for (const std::string& name : empty) names += (names.empty() ? "" : ", ") + name;
  const std::string message = "nothing from the sources falls inside the box of " + names + ": not written";
  // If at least one map was written, the empty ones cost only a warning. When all are empty the
  // import fails, with the hint about a swapped centre where it applies.
  if (empty.size() < maps.size()) {
    err << "vikomap: warning: " << message << "\n";
    return;
  }
  fail(message + swappedCentreHint(options, report));
}
