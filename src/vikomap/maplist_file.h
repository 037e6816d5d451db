#pragma once
// MAPLIST files for VIKO: the list of map files with each map's centre and range that VIKO and
// the editor's MAPLIST viewer and map borders read. Four numbered header lines, the line
// "* BEGIN *", then one line an entry: NAME,LAT,LON,RANGE,COMMENT (longitude west positive).
#include <filesystem>
#include <string>
#include <vector>

#include "map/map_document.h"
#include "vikomap/whole_files.h"

// The entry line of a map (without its line end): its file name, the header's map centre and
// range, and its first header comment.
std::string maplistEntryLine(const std::string& fileName, const MapHeader& header);

// The whole MAPLIST file for `entries` (entry lines as above). With `existing` (the bytes of a
// MAPLIST already there) its header and entries are kept and the new entries added; an entry
// whose name is listed already takes that entry's place. Throws VikomapFailure when `existing`
// has no "* BEGIN *" line.
std::string maplistBytes(const std::vector<std::string>& entries, const std::string* existing);

// Writes (or with `append` adds to) the MAPLIST `out` for the maps `maps`, through a staged
// file put in place whole. Returns the number of entries written.
int writeMaplist(const std::vector<std::filesystem::path>& maps, const std::filesystem::path& out,
                 bool append, PublishStep publishStep);
