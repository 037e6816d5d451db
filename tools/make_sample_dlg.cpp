// make_sample_dlg DIRECTORY: writes the bundled sample DLG quads of the made-up Corvale area
// (39 to 40 N, 77 to 75 W) into DIRECTORY. DLG lines run from node to node, so every polyline is
// cut into short pieces and at the quad edges; the converter joins them back into Features.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dlg_writer/dlg_writer.h"

namespace {

struct Quad {
  const char* file;
  const char* title;
  double south, west;
};
constexpr Quad Quads[] = {
    {"CORVALN.DLG", "CORVALE NORTH, XX  TRANSPORTATION AND STREAMS", 39.5, -77.0},
    {"CORVALS.DLG", "CORVALE SOUTH, XX  TRANSPORTATION AND STREAMS", 39.0, -77.0},
    {"ASHBYE.DLG", "ASHBY EAST, XX  TRANSPORTATION AND STREAMS", 39.0, -76.0},
};
constexpr double QuadHeight = 0.5, QuadWidth = 1.0;

struct Polyline {
  std::vector<std::pair<int, int>> codes;
  std::vector<DlgPoint> points;
};

std::vector<DlgPoint> densify(const std::vector<DlgPoint>& corners, double spacing) {
  std::vector<DlgPoint> points;
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const DlgPoint a = corners[k], b = corners[k + 1];
    const double length = std::hypot(b.lat - a.lat, b.lon - a.lon);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    for (int s = 0; s < steps; ++s)
      points.push_back({a.lat + (b.lat - a.lat) * s / steps, a.lon + (b.lon - a.lon) * s / steps});
  }
  points.push_back(corners.back());
  return points;
}

bool insideQuad(const Quad& quad, const DlgPoint& p) {
  return p.lat >= quad.south && p.lat <= quad.south + QuadHeight && p.lon >= quad.west &&
         p.lon <= quad.west + QuadWidth;
}

// Puts the pieces of a polyline that lie in a quad into it, cutting every `pieceLength` points.
void addToQuad(const Quad& quad, DlgQuad& dlg, const Polyline& line, std::size_t pieceLength) {
  DlgLine piece{line.codes, {}};
  const auto flush = [&] {
    if (piece.points.size() > 1) dlg.lines.push_back(piece);
    piece.points.clear();
  };
  for (const DlgPoint& p : line.points) {
    if (!insideQuad(quad, p)) {
      flush();
      continue;
    }
    piece.points.push_back(p);
    if (piece.points.size() >= pieceLength) {
      const DlgPoint last = piece.points.back();
      flush();
      piece.points.push_back(last);  // the next piece starts at the same node
    }
  }
  flush();
}

std::vector<Polyline> corvaleLines() {
  std::vector<Polyline> lines;
  const double spacing = 0.002;
  // A grid of local roads of three classes around Corvale (39 30 N, 76 30 W).
  const int classes[] = {205, 209, 210, 205, 207, 210, 209};
  for (int row = 0; row < 19; ++row) {
    const double lat = 39.33 + 0.02 * row;
    lines.push_back({{{170, classes[row % 7]}},
                     densify({{lat, -76.75}, {lat + 0.004, -76.5}, {lat, -76.25}}, spacing)});
  }
  for (int column = 0; column < 25; ++column) {
    const double lon = -76.74 + 0.02 * column;
    lines.push_back({{{170, classes[(column + 3) % 7]}},
                     densify({{39.32, lon}, {39.5, lon + 0.003}, {39.69, lon}}, spacing)});
  }
  // Numbered routes.
  lines.push_back({{{170, 203}, {172, 95}},
                   densify({{39.05, -76.95}, {39.4, -76.6}, {39.5, -76.52}, {39.95, -76.05}}, spacing)});
  lines.push_back({{{173, 40}}, densify({{39.47, -76.99}, {39.52, -76.5}, {39.45, -75.5}}, spacing)});
  lines.push_back({{{174, 26}}, densify({{39.1, -76.62}, {39.42, -76.45}, {39.9, -76.4}}, spacing)});
  lines.push_back({{{170, 209}, {176, 12}},
                   densify({{39.3, -76.3}, {39.55, -76.35}, {39.7, -76.6}}, spacing)});
  lines.push_back({{{170, 615}}, densify({{39.43, -76.56}, {39.41, -76.5}, {39.43, -76.44}}, spacing)});
  // Streams: the Corva river and its creeks, meandering.
  for (int creek = 0; creek < 5; ++creek) {
    std::vector<DlgPoint> corners;
    const double lon0 = -76.7 + 0.09 * creek;
    for (int k = 0; k <= 40; ++k)
      corners.push_back({39.3 + 0.01 * k, lon0 + 0.012 * std::sin(k * 0.7 + creek)});
    lines.push_back({{{50, creek == 2 ? 605 : 200}}, densify(corners, spacing)});
  }
  // A class 202 stream (not kept by the converter).
  lines.push_back({{{50, 202}}, densify({{39.35, -76.4}, {39.65, -76.38}}, spacing)});
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_dlg DIRECTORY\n";
    return 2;
  }
  const std::vector<Polyline> lines = corvaleLines();
  for (const Quad& quad : Quads) {
    DlgQuad dlg;
    dlg.title = quad.title;
    dlg.southLat = quad.south;
    dlg.westLon = quad.west;
    dlg.northLat = quad.south + QuadHeight;
    dlg.eastLon = quad.west + QuadWidth;
    dlg.nodeCount = 12;
    dlg.areaCount = 3;
    for (const Polyline& line : lines) addToQuad(quad, dlg, line, 10);
    std::ofstream out(std::filesystem::path(argv[1]) / quad.file, std::ios::binary);
    writeDlg(dlg, out);
    if (!out) {
      std::cerr << "make_sample_dlg: cannot write " << quad.file << "\n";
      return 1;
    }
  }
  return 0;
}
