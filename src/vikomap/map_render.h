#pragma once
// vikomap render: a picture of a map as the editor's map page shows it at the map's opening view
// (its range the largest power of two not above the map's, centred on the map centre): the
// reference marks, the Features in the editor's palette and line styles with their end circles,
// the labels whose show range reaches the view, the map's range box; optionally the borders of
// a MAPLIST's maps and the positions of a GPS track. PNG (the 640 x 350 page scaled to the size
// asked for) or SVG (the same shapes as vectors).
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_document.h"
#include "vikomap/whole_files.h"

enum class ShapeKind { line, box, point, circle, text };

// One thing drawn on the 640 x 350 page, in page pixels; text at a text cell (row, column).
struct RenderShape {
  ShapeKind kind = ShapeKind::line;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float radius = 0;
  int colour = 0;
  std::uint16_t pattern = 0xFFFF;
  int row = 0, column = 0;
  std::string text;  // code page 437
};

struct MaplistPlace {
  std::string name;
  float lat = 0, lon = 0, range = 0;  // longitude west positive
};
struct TrackPlace {
  float lat = 0, lon = 0;  // longitude west positive
};

// The shapes of the map page, in the order the editor draws them.
std::vector<RenderShape> mapPageShapes(const MapDocument& document,
                                       const std::vector<MaplistPlace>& maplist,
                                       const std::vector<TrackPlace>& track);

// The entries of a MAPLIST file's bytes, and the positions of a GPS track file's, read as the
// editor reads them.
std::vector<MaplistPlace> readMaplistPlaces(const std::string& bytes);
std::vector<TrackPlace> readTrackPlaces(const std::string& bytes);

// The page's pixels as colour indexes (640 x 350), drawn by the display the editor draws on.
std::vector<std::uint8_t> pageIndexes(const std::vector<RenderShape>& shapes);
// A PNG of width x height of the page, and an SVG document of the shapes at that size.
std::string pngBytes(const std::vector<std::uint8_t>& indexes, int width, int height);
std::string svgText(const std::vector<RenderShape>& shapes, int width, int height);

struct RenderOptions {
  std::string map;
  std::string out;      // .png or .svg; "-" writes a PNG to standard output
  std::string size;     // WIDTHxHEIGHT; empty: 640x350
  std::string maplist;  // a MAPLIST whose borders are drawn
  std::string track;    // a GPS track history whose positions are drawn
};
// Writes the picture; the closing line goes to `said`, a picture for standard output to `out`.
void runRender(const RenderOptions& options, std::ostream& out, std::ostream& said,
               PublishStep publishStep);
