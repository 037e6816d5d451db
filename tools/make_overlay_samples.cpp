// Writes the reference-overlay samples from a plain description: a MAPLIST, GPS track
// histories (".HST") and USGS 2,000,000:1 CD category files (".GRF", 20-byte records).
//
//   make_overlay_samples DESCRIPTION OUTPUT_DIRECTORY
//
// Description lines ("#" starts a comment; degrees are decimal, longitudes west positive):
//   maplist FILE                  a MAPLIST: four numbered header lines, then "* BEGIN *"
//   map NAME LAT LON RANGE TEXT   one MAPLIST entry (a leading "*" suppresses the map)
//   track FILE                    a track history, one position a line
//   leg LAT LON LAT LON COUNT     COUNT positions from the first place to the second, both ends
//                                 included (a leg starting where the last ended skips its start)
//   category FILE                 a category file
//   line ID RANK TEXT             a line record; its point records follow
//   point LAT LON                 one point record of the line
//   run LAT LON LAT LON COUNT     COUNT point records on a straight run, both ends included
// A line's count of point records is written when its next line, file or the end comes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int SecondsPerDegree = 3600;

struct Output {
  std::string kind;  // "maplist", "track" or "category"
  std::string name;
  std::string bytes;
  // The open line of a category file: where its record starts and how many points follow.
  std::size_t lineRecordAt = std::string::npos;
  int linePoints = 0;
  int positions = 0;  // track positions written
  double lastLat = 0, lastLon = 0;
  bool hasLast = false;
};

std::string fixedRecord(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Degrees, minutes, whole seconds of a positive angle.
void toDms(double degrees, int& d, int& m, int& s) {
  const long total = std::lround(std::fabs(degrees) * SecondsPerDegree);
  d = static_cast<int>(total / SecondsPerDegree);
  m = static_cast<int>(total / 60 % 60);
  s = static_cast<int>(total % 60);
}

std::string pointRecord(double lat, double lon) {
  int latD, latM, latS, lonD, lonM, lonS;
  toDms(lat, latD, latM, latS);
  toDms(lon, lonD, lonM, lonS);
  return fixedRecord("%02d%02d%02d %03d%02d%02d      ", latD, latM, latS, lonD, lonM, lonS);
}

// A track position: 25 columns of time and fix, then DDMM.mm N/S "/" DDDMM.mm W/E.
std::string trackRecord(int number, double lat, double lon) {
  const double latMinutes = std::fabs(lat) * 60, lonMinutes = std::fabs(lon) * 60;
  const int latD = static_cast<int>(latMinutes / 60), lonD = static_cast<int>(lonMinutes / 60);
  const int hour = 9 + number / 3600, minute = number / 60 % 60, second = number % 60;
  return fixedRecord("12/24/26 %02d:%02d:%02d FIX3D  ", hour, minute, second) +
         fixedRecord("%02d%05.2f%c/%03d%05.2f%c", latD, latMinutes - 60 * latD, lat < 0 ? 'S' : 'N',
                     lonD, lonMinutes - 60 * lonD, lon < 0 ? 'E' : 'W');
}

void closeLine(Output& output) {
  if (output.lineRecordAt == std::string::npos) return;
  output.bytes.replace(output.lineRecordAt + 9, 6, fixedRecord("%6d", output.linePoints));
  output.lineRecordAt = std::string::npos;
}

bool isNumber(const std::string& text) {
  std::istringstream in(text);
  double value = 0;
  return in >> value && in.peek() == std::char_traits<char>::eof();
}

bool fail(int lineNumber, const std::string& why) {
  std::cerr << "make_overlay_samples: line " << lineNumber << ": " << why << "\n";
  return false;
}

bool takeLine(std::vector<Output>& outputs, const std::string& text, int lineNumber) {
  std::istringstream in(text);
  std::string word;
  if (!(in >> word) || word[0] == '#') return true;
  if (word == "maplist" || word == "track" || word == "category") {
    if (!outputs.empty()) closeLine(outputs.back());
    Output output{word, {}, {}};
    if (!(in >> output.name)) return fail(lineNumber, "a file name is missing");
    if (word == "maplist") {
      output.bytes = "1 ,MAPLIST of the VELDOR samples\r\n2 ,made by make_overlay_samples\r\n"
                     "3 ,\r\n0\r\n* BEGIN *\r\n";
    }
    outputs.push_back(output);
    return true;
  }
  if (outputs.empty()) return fail(lineNumber, "\"" + word + "\" before any file");
  Output& output = outputs.back();
  const auto wants = [&](const char* kind) { return output.kind == kind; };
  double lat = 0, lon = 0, toLat = 0, toLon = 0;
  int count = 0;
  std::string rest;
  if (word == "map" && wants("maplist")) {
    // The numbers go into the list as written in the description.
    std::string name, latText, lonText, rangeText;
    if (!(in >> name >> latText >> lonText >> rangeText) || !isNumber(latText) ||
        !isNumber(lonText) || !isNumber(rangeText)) {
      return fail(lineNumber, "map NAME LAT LON RANGE TEXT");
    }
    std::getline(in >> std::ws, rest);
    output.bytes += name + "," + latText + "," + lonText + "," + rangeText + "," + rest + "\r\n";
  } else if (word == "leg" && wants("track")) {
    if (!(in >> lat >> lon >> toLat >> toLon >> count) || count < 2) {
      return fail(lineNumber, "leg LAT LON LAT LON COUNT (COUNT at least 2)");
    }
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / (count - 1);
      const double atLat = lat + (toLat - lat) * t, atLon = lon + (toLon - lon) * t;
      if (i == 0 && output.hasLast && output.lastLat == atLat && output.lastLon == atLon) continue;
      output.bytes += trackRecord(++output.positions, atLat, atLon) + "\r\n";
    }
    output.lastLat = toLat;
    output.lastLon = toLon;
    output.hasLast = true;
  } else if (word == "line" && wants("category")) {
    std::string id;
    int rank = 0;
    if (!(in >> id >> rank) || id.size() > 7 || rank < 0 || rank > 99) {
      return fail(lineNumber, "line ID RANK TEXT (ID up to 7 characters, RANK 0 to 99)");
    }
    std::getline(in >> std::ws, rest);
    closeLine(output);
    output.lineRecordAt = output.bytes.size();
    output.linePoints = 0;
    output.bytes += fixedRecord("%7s%2d%6d%-5.5s", id.c_str(), rank, 0, rest.c_str());
  } else if ((word == "point" || word == "run") && wants("category")) {
    if (output.lineRecordAt == std::string::npos) return fail(lineNumber, "a point before any line");
    if (!(in >> lat >> lon)) return fail(lineNumber, word + " LAT LON ...");
    count = 1;
    if (word == "run" && (!(in >> toLat >> toLon >> count) || count < 2)) {
      return fail(lineNumber, "run LAT LON LAT LON COUNT (COUNT at least 2)");
    }
    for (int i = 0; i < count; ++i) {
      const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
      output.bytes += pointRecord(lat + (toLat - lat) * t, lon + (toLon - lon) * t);
      output.linePoints += 1;
    }
  } else {
    return fail(lineNumber, "\"" + word + "\" does not belong in a " + output.kind);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_overlay_samples DESCRIPTION OUTPUT_DIRECTORY\n";
    return 2;
  }
  std::ifstream description(argv[1]);
  if (!description) {
    std::cerr << "make_overlay_samples: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<Output> outputs;
  std::string text;
  for (int lineNumber = 1; std::getline(description, text); ++lineNumber) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!takeLine(outputs, text, lineNumber)) return 1;
  }
  if (!outputs.empty()) closeLine(outputs.back());
  for (const Output& output : outputs) {
    const std::filesystem::path path = std::filesystem::path(argv[2]) / output.name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << output.bytes;
    if (!out) {
      std::cerr << "make_overlay_samples: cannot write " << path << "\n";
      return 1;
    }
    std::cout << path.string() << "\n";
  }
  return 0;
}
