#pragma once
// vikomap import: GIS vector data into one, four or nine VIKO maps around a centre, on the
// converter's map box and grid, each map fitted to VIKO's limits and written in the converter's
// fixed-width form (its labels after the end text, as the editor writes them).
#include <ostream>
#include <string>
#include <vector>

#include "vikomap/vector_import.h"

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
};
// The maps of an import (throws VikomapFailure on a bad centre, radius or map count).
std::vector<ImportMap> planImportMaps(const ImportOptions& options);

// The map file's bytes: the header, each Feature as a FeatureStart, its name line and its points,
// the EndMarker; then, when there are labels, the end text and a line per label.
std::string encodeImportedMap(const ImportMap& map, const std::vector<MapFeature>& features,
                              const std::vector<ReadLabel>& labels);

// The whole import: reads the sources once, then fits and writes each map, with one closing line
// per map on `out` (and one for the records skipped), warnings on `err`; a map written to
// standard output goes to `out`, and the closing lines then to `err`. An output that is one
// of the inputs is refused before anything is read. A map whose box holds nothing is not
// written; the run then fails after the others are written.
void runImport(const ImportOptions& options, std::ostream& out, std::ostream& err);
