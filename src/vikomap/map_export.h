#pragma once
// A map as GIS data in WGS 84 with east-positive longitudes: each Feature a LineString (a Point
// when it has one point), each label a Point, every record with the fields `kind` ("feature" or
// "label"), `name`, `colour`, `colour_name`, `text` and `show_range`, texts in UTF-8, places
// exact to the pixel and records in the map's order, so that the import gives the map back.
// GeoJSON holds one layer; drivers with layers get "features" and "labels" (a Shapefile, one layer
// a file, gets OUT and OUT_labels; there, and in GPX, Features of one point are among the labels).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "map/map_document.h"
#include "vikomap/whole_files.h"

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
// bytes go there instead of to `out` (a driver of one file a layer is refused). `publishStep` as
// for StagingDirectory.
ExportResult exportMap(const MapDocument& document, const std::filesystem::path& out,
                       const std::string& format, const std::filesystem::path& input,
                       std::ostream* stream, PublishStep publishStep);
