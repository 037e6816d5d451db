/*
 * Turns a small line-based text description into a DLG file of fixed-length records.
 * parseDlgDescription fills a DlgQuad statement by statement, and writeDlg then prints that quad
 * in a fixed order: header, corners, category record, nodes, areas and lines. Every record passes
 * through RecordOut, which sets its length, and every coordinate through project, which keeps the
 * whole quad in one UTM zone. The DlgQuad is the only state the two steps share.
 */
#include "dlg_writer/dlg_writer.h"

#include <cstdio>
#include <sstream>

#include "converter/utm.h"

namespace {

// Both limits fill 72 of the 80 columns: three pairs of 24 characters, or six code pairs of 12.
constexpr int PairsPerRecord = 3;
constexpr int CodePairsPerRecord = 6;

struct RecordOut {
  std::ostream& out;
  int recordLength;
  // resize pads a short record with blanks and cuts a long one at 80 columns. Records of 80 follow
  // each other with no separator; 82 adds the two bytes of CR LF, so the stream should be binary
  // to keep that length.
  void put(std::string text) const {
    text.resize(80, ' ');
    out << text;
    if (recordLength == 82) out << "\r\n";
  }
};

// The values go straight to snprintf, so they must match the pattern's types and strings must be
// passed as c_str(). Results are cut at 255 characters, well beyond one record.
std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// The meridian comes from the quad's east edge, not from the point itself, so all eastings share
// one origin even where a point lies across a zone boundary.
UtmPosition project(const DlgQuad& quad, double lat, double lon) {
  return utmForward(static_cast<float>(lat), static_cast<float>(lon),
                    centralMeridianFor(static_cast<float>(quad.eastLon)));
}

std::string corner(const DlgQuad& quad, const char* label, double lat, double lon) {
  const UtmPosition p = project(quad, lat, lon);
  return format("%-6s%12.6f%12.6f%18.2f%12.2f", label, lat, lon, p.easting, p.northing);
}

}  // namespace

void writeDlg(const DlgQuad& quad, std::ostream& out) {
  const RecordOut records{out, quad.recordLength};
  const float meridian = centralMeridianFor(static_cast<float>(quad.eastLon));
  // UTM zones are 6 degrees wide and zone 1 is centred on -183 + 6 = -177. A meridian of -75 gives
  // (-75 + 183) / 6 = 18.
  const int zone = static_cast<int>((meridian + 183) / 6);
  records.put(format("%-40s%-40s", quad.title.c_str(), "1:100,000 DLG OPTIONAL FORMAT"));
  records.put("TRANSPORTATION AND HYDROGRAPHY  WRITTEN BY MAKE_DLG");
  records.put("NAD27       1983");
  records.put(format("%6d%6d%6d%6d%-24s%6d%6d%6d%6d", 3, 1, zone, 2, " 0.254000000000D-03", 4, 4,
                     1, 1));
  // r is the record's place in the file: four records come before these, and the corners follow as
  // records 11 to 14. The numbers are literal text because printf has no D exponent.
  for (int r = 5; r <= 9; ++r)
    records.put(" 0.000000000000000D+00 0.000000000000000D+00 0.000000000000000D+00");
  records.put(" 0.100000000000D+01 0.000000000000D+00 0.000000000000D+00");
  records.put(corner(quad, "SW", quad.southLat, quad.westLon));
  records.put(corner(quad, "NW", quad.northLat, quad.westLon));
  records.put(corner(quad, "NE", quad.northLat, quad.eastLon));
  records.put(corner(quad, "SE", quad.southLat, quad.eastLon));
  const int lineCount = static_cast<int>(quad.lines.size());
  // The counts come from the same fields that drive the loops below, so they agree with the
  // elements that follow.
  records.put(format("%-20s%4s%6d%6d%2d%2d%6d%6d%4d%6d%6d%6d", "TRANSPORTATION", "0010",
                     quad.nodeCount, quad.nodeCount, 1, 0, quad.areaCount, quad.areaCount, 1,
                     lineCount, lineCount, 1));
  // The description gives only the number of nodes and areas, not their positions, so all of them
  // are placed at the middle of the quad.
  const UtmPosition centre = project(quad, (quad.southLat + quad.northLat) / 2,
                                     (quad.westLon + quad.eastLon) / 2);
  for (int n = 1; n <= quad.nodeCount; ++n) {
    records.put(format("N%5d%12.2f%12.2f%12d%6d", n, centre.easting, centre.northing, 0, 1));
    if (quad.recordsPerNode > 1) records.put(format("%6d", 1));
  }
  for (int a = 1; a <= quad.areaCount; ++a) {
    records.put(format("A%5d%12.2f%12.2f%12d%6d", a, centre.easting, centre.northing, 0, 1));
    // recordsPerNode applies to areas as well as nodes.
    if (quad.recordsPerNode > 1) records.put(format("%6d", 1));
  }
  int id = 0;
  for (const DlgLine& line : quad.lines) {
    const int pairs = static_cast<int>(line.points.size());
    const int codes = static_cast<int>(line.codes.size());
    // Lines are numbered from 1 in the order of quad.lines. The pair and code counts tell a reader
    // how many entries to take from the records that follow.
    records.put(format("L%5d%6d%6d%6d%6d%18d%6d%6d", ++id, 1, 1, 1, 1, pairs, codes, 0));
    std::string record;
    for (int k = 0; k < pairs; ++k) {
      const UtmPosition p = project(quad, line.points[k].lat, line.points[k].lon);
      record += format("%12.2f%12.2f", p.easting, p.northing);
      // A record is written when full or at the last pair, so 7 pairs give records of 3, 3 and 1.
      // The buffer is therefore empty again when the codes begin.
      if ((k + 1) % PairsPerRecord == 0 || k + 1 == pairs) {
        records.put(record);
        record.clear();
      }
    }
    for (int k = 0; k < codes; ++k) {
      // The minor code is padded with zeros to four digits: 50 and 412 become "    50  0412".
      record += format("%6d%6.4d", line.codes[k].first, line.codes[k].second);
      if ((k + 1) % CodePairsPerRecord == 0 || k + 1 == codes) {
        records.put(record);
        record.clear();
      }
    }
  }
}

// Stops at the first bad statement with its line number in error, leaving quad with whatever was
// read before it. Settings that the text doesn't mention keep the caller's values, and lines are
// added to those already there.
bool parseDlgDescription(std::string_view text, DlgQuad& quad, std::string& error) {
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // source text.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    const auto fail = [&](const char* what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    if (keyword == "title") {
      // Takes the rest of the line, so a title may contain spaces, but not '#', which has already
      // been cut off as a comment.
      std::getline(words >> std::ws, quad.title);
    } else if (keyword == "quad") {
      if (!(words >> quad.southLat >> quad.westLon >> quad.northLat >> quad.eastLon))
        return fail("quad needs SOUTH WEST NORTH EAST");
    } else if (keyword == "record") {
      if (!(words >> quad.recordLength) || (quad.recordLength != 80 && quad.recordLength != 82))
        return fail("record needs 80 or 82");
    } else if (keyword == "nodes") {
      if (!(words >> quad.nodeCount) || quad.nodeCount < 0) return fail("nodes needs a count");
    } else if (keyword == "areas") {
      if (!(words >> quad.areaCount) || quad.areaCount < 0) return fail("areas needs a count");
    } else if (keyword == "element-records") {
      if (!(words >> quad.recordsPerNode) || quad.recordsPerNode < 1 || quad.recordsPerNode > 2)
        return fail("element-records needs 1 or 2");
    } else if (keyword == "line") {
      // The keyword is the first word, so the first "line" found is the keyword itself, even after
      // leading blanks.
      const std::string rest = line.substr(line.find("line") + 4);
      const auto colon = rest.find(':');
      if (colon == std::string::npos) return fail("line needs ':' before its points");
      DlgLine dlgLine;
      std::istringstream codes(rest.substr(0, colon));
      int major = 0, minor = 0;
      // Codes are optional: with nothing before the colon the loop doesn't run and the line has
      // none.
      while (codes >> major) {
        if (!(codes >> minor)) return fail("codes come in major/minor pairs");
        dlgLine.codes.emplace_back(major, minor);
      }
      std::istringstream points(rest.substr(colon + 1));
      std::string point;
      while (std::getline(points, point, ',')) {
        std::istringstream pair(point);
        DlgPoint p;
        // A piece without a leading number is skipped, so a trailing comma is harmless: "39.1
        // -76.9, 39.2 -76.8," gives two points.
        if (!(pair >> p.lat)) continue;
        if (!(pair >> p.lon)) return fail("a point needs LAT LON");
        dlgLine.points.push_back(p);
      }
      if (dlgLine.points.empty()) return fail("line has no points");
      quad.lines.push_back(dlgLine);
    } else {
      return fail("unknown statement");
    }
  }
  return true;
}
