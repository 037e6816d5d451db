#pragma once
// What `vikomap info` tells about a map file, and reading a map file for the other commands.
#include <filesystem>
#include <memory>
#include <string>

#include "map/map_document.h"

// A map file read whole; throws VikomapFailure when it does not open, is larger than the editor
// reads of a map (4 MiB), is not a map file or holds a value that cannot be read.
struct LoadedMap {
  std::unique_ptr<MapDocument> document;
  bool compressed = false;
  std::string problem;  // the load stopped early (a store filled up); what was read is kept
};
LoadedMap loadMapFile(const std::filesystem::path& path);

struct MapSummary {
  int pointSlots = 0;    // used slots, markers included (VIKO's point count)
  int mapPoints = 0;
  int features = 0;      // FeatureStart slots
  int labels = 0;
  bool hasPoints = false;
  float southLat = 0, northLat = 0;   // extent of the MapPoints, degrees
  float westLon = 0, eastLon = 0;     // west positive, as in the file
  bool withinLimits = true;           // at most HostPointLimit slots and HostLabelLimit labels
};
MapSummary summarizeMap(const MapDocument& document);

// The report printed by `vikomap info`, one fact a line.
std::string infoText(const std::string& name, const LoadedMap& map);

// The same facts as infoText, as one JSON object (degrees north and east positive, as GIS data
// takes them; text from code page 437 in UTF-8).
std::string infoJson(const std::string& name, const LoadedMap& map);

// `vikomap info` over several maps: a heading, then one row a map (name, encoding, centre,
// range, points, Features, labels, within VIKO's limits or not).
std::string infoRowHeading();
std::string infoRow(const std::string& name, const LoadedMap& map);
