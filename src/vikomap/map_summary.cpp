/*
 * Reads a map file into a MapDocument and reports on it as text lines, a JSON object or a table
 * row. loadMapFile takes the bytes, has decodeMap fill a new document and throws on what it cannot
 * accept; the LoadedMap it returns is what the three reports take. Each report calls summarizeMap
 * afresh for counts, extent and limits, so they share no state and can run in any order.
 * Longitudes stay west positive throughout and change sign only as JSON is written.
 */
#include "vikomap/map_summary.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "map/map_codec.h"
#include "map/number_text.h"
#include "platform/code_page.h"
#include "vikomap/failure.h"

namespace {

// The most of a map file the editor reads: a map of every slot in use stays well below it.
constexpr std::size_t MaxMapFileBytes = std::size_t{4} << 20;

// "39.5 N", "76.16 W": a latitude north positive, a longitude west positive.
std::string latitudeText(float lat) {
  // The letter carries the sign, so the number is written without it: -12.5 gives "12.5 S". Zero
  // counts as north.
  return numberText(std::fabs(lat)) + (lat < 0 ? " S" : " N");
}
std::string longitudeText(float lon) {
  return numberText(std::fabs(lon)) + (lon < 0 ? " E" : " W");
}

// The map file's bytes, read only as far as a map can reach; "-" reads standard input.
std::string readMapBytes(const std::filesystem::path& path) {
  // Only the bare "-" means standard input; a file of that name can still be read as "./-".
  const bool standardInput = path == "-";
  const int descriptor = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  // The order matters: fstat needs a valid descriptor, and st_mode means something only once fstat
  // has succeeded. A directory is refused here because open() accepts one for reading.
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    if (descriptor >= 0 && !standardInput) ::close(descriptor);
    fail("cannot open " + path.string());
  }
  std::string bytes;
  char chunk[64 * 1024];
  // Trouble inside the loop is only noted here and reported after the close, because fail throws
  // and would leave the descriptor open.
  bool tooLarge = false, failed = false;
  for (;;) {
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
    // A signal came before any byte did; nothing is lost by reading again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failed = true;
    if (count <= 0) break;
    // Counted while reading rather than from the file's size, so pipes are held to the limit too.
    // Exactly 4 MiB still passes; one byte more does not.
    if (bytes.size() + static_cast<std::size_t>(count) > MaxMapFileBytes) {
      tooLarge = true;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  if (!standardInput) ::close(descriptor);
  if (failed) fail("cannot read " + path.string());
  if (tooLarge)
    fail(path.string() + " is larger than a map file can be (" +
         std::to_string(MaxMapFileBytes >> 20) + " MiB): not read");
  return bytes;
}

}  // namespace

LoadedMap loadMapFile(const std::filesystem::path& path) {
  const std::string bytes = readMapBytes(path);
  LoadedMap map;
  map.document = std::make_unique<MapDocument>();
  const MapDecodeResult result = decodeMap(bytes, *map.document);
  const MapHeader& header = map.document->header;
  // NaN compares false with 0, so "<= 0" alone would let it through; isfinite stops it. This comes
  // before the badValue test, so a file that is no map gets this message and not one about a
  // single value.
  if (result.notAMap || !std::isfinite(header.pixelsPerDegree) || header.pixelsPerDegree <= 0)
    fail(path.string() + " is not a map file (no pixels per degree on its third line)");
  if (result.badValue) fail(path.string() + ": " + result.problem);
  map.compressed = result.compressed;
  // A problem that gets this far does not stop the load: the reports show it as a warning beside
  // what was read.
  map.problem = result.problem;
  return map;
}

MapSummary summarizeMap(const MapDocument& document) {
  MapSummary summary;
  summary.pointSlots = document.pointCount;
  summary.labels = document.labelCount;
  // Slots count from 1, and x == 0 marks a slot that holds no point: a Feature's start, or the end
  // marker when it is the last slot. With x values 0, 5, 7, 0, 9, 0 this gives 2 features and 3
  // points.
  for (int slot = 1; slot <= document.pointCount; ++slot) {
    if (document.x[slot] == 0) {
      if (slot != document.pointCount) ++summary.features;
      continue;
    }
    ++summary.mapPoints;
    const LatLon place = toLatLon(document.header, document.x[slot], document.y[slot]);
    // The first point sets all four edges; otherwise the zeros they start with would count as a
    // place on the map.
    if (!summary.hasPoints) {
      summary.southLat = summary.northLat = place.lat;
      summary.westLon = summary.eastLon = place.lon;
      summary.hasPoints = true;
    }
    summary.southLat = std::min(summary.southLat, place.lat);
    summary.northLat = std::max(summary.northLat, place.lat);
    // West is positive, so the western edge is the largest longitude: points at 76 and 74 give
    // west 76, east 74.
    summary.westLon = std::max(summary.westLon, place.lon);
    summary.eastLon = std::min(summary.eastLon, place.lon);
  }
  // Both limits are inclusive, and the first is held against slots, markers included, not against
  // mapPoints.
  summary.withinLimits =
      summary.pointSlots <= HostPointLimit && summary.labels <= HostLabelLimit;
  return summary;
}

std::string infoText(const std::string& name, const LoadedMap& map) {
  const MapDocument& document = *map.document;
  const MapHeader& header = document.header;
  const MapSummary summary = summarizeMap(document);
  std::string text;
  // Values start in the 17th column: "map" is followed by 13 blanks. A label of 16 characters or
  // more still gets one blank.
  const auto line = [&text](const std::string& label, const std::string& value) {
    text += label;
    text.append(label.size() < 16 ? 16 - label.size() : 1, ' ');
    text += value + "\n";
  };
  line("map", name);
  if (!map.problem.empty()) line("warning", map.problem);
  line("encoding", map.compressed ? "COMPRESSED" : "ASCII");
  line("origin", latitudeText(header.originLat) + ", " + longitudeText(header.originLon));
  line("pixels/degree", numberText(header.pixelsPerDegree));
  line("centre", latitudeText(header.mapCentreLat) + ", " + longitudeText(header.mapCentreLon));
  line("range", numberText(header.mapRange) + " miles");
  // Empty comments are left out but the others keep their numbers, so a lone third comment shows
  // as "comment 3".
  for (int k = 1; k <= HeaderCommentCount; ++k)
    if (!header.comments[k].empty())
      line("comment " + std::to_string(k), header.comments[k]);
  line("format line", header.formatLine);
  line("points", std::to_string(summary.pointSlots) + " slots (" +
                     std::to_string(summary.mapPoints) + " points in " +
                     std::to_string(summary.features) + " features)");
  line("labels", std::to_string(summary.labels));
  if (summary.hasPoints)
    line("extent", latitudeText(summary.southLat) + " to " + latitudeText(summary.northLat) +
                       ", " + longitudeText(summary.westLon) + " to " +
                       longitudeText(summary.eastLon));
  else
    line("extent", "no points");
  if (summary.withinLimits) {
    line("VIKO limits", "within (at most " + std::to_string(HostPointLimit) + " points and " +
                            std::to_string(HostLabelLimit) + " labels)");
  } else {
    // withinLimits is false only when at least one of these two tests holds, so the brackets are
    // never empty; the comma appears when both do.
    std::string over;
    if (summary.pointSlots > HostPointLimit)
      over = std::to_string(summary.pointSlots) + " points > " + std::to_string(HostPointLimit);
    if (summary.labels > HostLabelLimit)
      over += (over.empty() ? "" : ", ") + std::to_string(summary.labels) + " labels > " +
              std::to_string(HostLabelLimit);
    line("VIKO limits", "EXCEEDED (" + over + ")");
  }
  return text;
}

namespace {

// A float as JSON: the value its number text reads (76.16, not its float's tail); null when it
// is not finite.
std::string jsonNumber(float value, bool negate = false) {
  if (!std::isfinite(value)) return "null";
  // Widening the float directly would print 76.16 as 76.16000366210938; going through its text
  // gives the double nearest to the short decimal.
  double number = std::strtod(numberText(value).c_str(), nullptr);
  if (negate) number = -number;
  char text[32];
  // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
  // and no closing zero, so the end pointer sets the string's length.
  const auto end = std::to_chars(text, text + sizeof text, number).ptr;
  return std::string(text, end);
}

std::string jsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    // A plain char may be signed, which would make bytes from 0x80 negative and send them into the
    // control character branch.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else if (byte >= 0x80) {
      json += cp437ToUtf8(byte);
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// A place as {"lat": .., "lon": ..} with the longitude east positive.
std::string jsonPlace(float lat, float westLon) {
  return "{\"lat\": " + jsonNumber(lat) + ", \"lon\": " + jsonNumber(westLon, true) + "}";
}

// Text that fills its column or overruns it still gets one blank, so neighbouring columns never
// run together, though the rest of that row shifts right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  else text += ' ';
  return text;
}

}  // namespace

std::string infoJson(const std::string& name, const LoadedMap& map) {
  const MapDocument& document = *map.document;
  const MapHeader& header = document.header;
  const MapSummary summary = summarizeMap(document);
  // Unlike infoText, empty comments stay in as "", so comment k is always element k - 1 of the
  // array.
  std::string comments;
  for (int k = 1; k <= HeaderCommentCount; ++k)
    comments += (k > 1 ? ", " : "") + jsonString(header.comments[k]);
  std::string json = "{\"map\": " + jsonString(name);
  json += ", \"warning\": " + (map.problem.empty() ? std::string("null") : jsonString(map.problem));
  json += ", \"encoding\": " + jsonString(map.compressed ? "COMPRESSED" : "ASCII");
  json += ", \"origin\": " + jsonPlace(header.originLat, header.originLon);
  json += ", \"pixels_per_degree\": " + jsonNumber(header.pixelsPerDegree);
  json += ", \"centre\": " + jsonPlace(header.mapCentreLat, header.mapCentreLon);
  json += ", \"range_miles\": " + jsonNumber(header.mapRange);
  json += ", \"comments\": [" + comments + "]";
  json += ", \"format_line\": " + jsonString(header.formatLine);
  json += ", \"point_slots\": " + std::to_string(summary.pointSlots);
  json += ", \"points\": " + std::to_string(summary.mapPoints);
  json += ", \"features\": " + std::to_string(summary.features);
  json += ", \"labels\": " + std::to_string(summary.labels);
  // A map without points gets null here, not an extent of zeros that would read as a real place.
  json += ", \"extent\": ";
  if (summary.hasPoints)
    json += "{\"south\": " + jsonNumber(summary.southLat) + ", \"north\": " +
            jsonNumber(summary.northLat) + ", \"west\": " + jsonNumber(summary.westLon, true) +
            ", \"east\": " + jsonNumber(summary.eastLon, true) + "}";
  else
    json += "null";
  json += ", \"within_limits\": " + std::string(summary.withinLimits ? "true" : "false");
  json += ", \"point_limit\": " + std::to_string(HostPointLimit);
  json += ", \"label_limit\": " + std::to_string(HostLabelLimit) + "}";
  return json;
}

// These widths are repeated in infoRow; change both together or the columns no longer line up.
std::string infoRowHeading() {
  return padded("MAP", 16) + padded("ENCODING", 11) + padded("CENTRE", 22) + padded("RANGE", 10) +
         padded("POINTS", 7) + padded("FEATURES", 9) + padded("LABELS", 7) + "LIMITS\n";
}

std::string infoRow(const std::string& name, const LoadedMap& map) {
  const MapHeader& header = map.document->header;
  const MapSummary summary = summarizeMap(*map.document);
  return padded(name, 16) + padded(map.compressed ? "COMPRESSED" : "ASCII", 11) +
         padded(latitudeText(header.mapCentreLat) + ", " + longitudeText(header.mapCentreLon), 22) +
         padded(numberText(header.mapRange), 10) + padded(std::to_string(summary.pointSlots), 7) +
         padded(std::to_string(summary.features), 9) + padded(std::to_string(summary.labels), 7) +
         (summary.withinLimits ? "within" : "EXCEEDED") + (map.problem.empty() ? "" : " (cut short)") +
         "\n";
}
