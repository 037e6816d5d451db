#pragma once
// vikomap import: GIS vector data into one, four or nine VIKO maps around a centre, on the
// converter's map box and grid, each map fitted to VIKO's limits and written in the editor's
// ASCII form (full names and labels), its COMPRESSED form or the converter's fixed-width form.
#include <ostream>
#include <string>
#include <vector>

#include "vikomap/vector_import.h"
#include "vikomap/whole_files.h"

// How the map files are written: the editor's ASCII or COMPRESSED encoding, or the converter's
// fixed-width form (names cut to 6 columns, longitudes within 100 degrees, labels after the
// end text as the editor writes them).
enum class MapEncoding { Ascii, Compressed, Fixed };

struct ImportOptions {
  ReadOptions read;
  std::string centre;          // as typed (parseCentre)
  std::string radius;          // nautical miles, as typed
  int mapCount = 1;            // 1, 4 or 9
  std::string out;             // EAST.MAP; with 4 or 9 maps the tag goes before the extension
  long pointBudget = 3000;     // slots, markers counted
  std::string like;            // instead of centre and radius: the frame of an existing map
  std::string bbox;            // instead of centre and radius: WEST,SOUTH,EAST,NORTH to cover
  std::string maplist;         // a MAPLIST file the written maps are added to
  MapEncoding encoding = MapEncoding::Ascii;
};

// "-" and GDAL's "/vsistdout/" as --out: the map goes to standard output.
bool writesToStandardOutput(const ImportOptions& options);

// The centre (LAT,LON) and radius (nautical miles) of the smallest map, or grid of
// `mapCount` maps, that covers the box WEST,SOUTH,EAST,NORTH (degrees, east positive); throws
// VikomapFailure on a malformed box.
struct CoveringFrame {
  std::string centre;
  std::string radius;
};
CoveringFrame frameCovering(const std::string& bbox, int mapCount);

// One map to make: its file, its box and header, and the header's lines as written.
struct ImportMap {
  std::string path;
  std::string tag;             // "  " for a single map
  ReadTarget target;
  std::vector<std::string> headerLines;
  MapEncoding encoding = MapEncoding::Ascii;
};
// The maps of an import (throws VikomapFailure on a bad centre, radius or map count, or a box
// past a pole). With --like the box is that map's range box, and reaches as far as the map's
// own points and labels lie beyond it, so that a map exported and imported comes back whole.
std::vector<ImportMap> planImportMaps(const ImportOptions& options);

// The map file's bytes in the map's encoding: the header, each Feature as a FeatureStart, its
// name line and its points, the EndMarker; then the end text and a line per label (the
// converter's form has the end text only when there are labels). The editor's forms are what
// the editor saves for the same document; COMPRESSED is refused (VikomapFailure) when a point
// lies outside its frame.
std::string encodeImportedMap(const ImportMap& map, const std::vector<MapFeature>& features,
                              const std::vector<ReadLabel>& labels);

// The whole import: reads the sources once, then fits and writes each map, with one closing line
// per map on `out` (and one for the records skipped), warnings on `err`; a map written to
// standard output goes to `out`, and the closing lines then to `err`. An output that is one
// of the inputs is refused before anything is read. A map whose box holds nothing is not
// written and named in a warning; only when no map is written does the run fail (saying where
// the data lie when the centre's numbers look swapped).
void runImport(const ImportOptions& options, std::ostream& out, std::ostream& err,
               PublishStep publishStep);
