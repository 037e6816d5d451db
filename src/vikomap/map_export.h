#pragma once
// A map as GIS data: each Feature a LineString (name, colour, colour_name), each label a Point
// (text, show_range), in WGS 84 with east-positive longitudes. GeoJSON holds one layer, so there
// every record carries `kind` ("feature" or "label"); drivers with layers get "features" and
// "labels" (a Shapefile, one layer a file, gets OUT and OUT_labels).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "map/map_document.h"

// Longitude east positive as GIS data stores it, from the map's west-positive value (and back),
// through the 7-digit number text so that 76.16 stays 76.16 rather than its float's tail.
double gisLongitude(float mapLon);
double gisDegrees(float value);

struct ExportResult {
  int features = 0;
  int labels = 0;
  int emptyFeatures = 0;  // FeatureStarts without points: no geometry to write
  std::vector<std::filesystem::path> files;
};
// "-" and GDAL's "/vsistdout/": the output is standard output.
bool isStandardOutput(const std::filesystem::path& out);

// Writes the map to `out` with the driver `format` (a GDAL short name; empty: from the
// extension). Nothing appears at `out` unless the whole export succeeded; nothing is written when
// one of the files it makes would replace `input` (the map file read). With `stream` the file's
// bytes go there instead of to `out` (a driver of one file a layer is refused).
ExportResult exportMap(const MapDocument& document, const std::filesystem::path& out,
                       const std::string& format, const std::filesystem::path& input = {},
                       std::ostream* stream = nullptr);
