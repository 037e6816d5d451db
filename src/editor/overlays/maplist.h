#pragma once
// The MAPLIST: the list of map files VIKO uses, with each map's centre and range. Read once per
// run, listed as a table and drawn as map borders.
#include <string>
#include <string_view>

#include "editor/core/editor.h"

// Where a MAPLIST file's lines have got to: its header is four numbered lines, then any lines
// up to the one reading "* BEGIN *"; every line after that is one entry.
struct MaplistReading {
  int lineNumber = 0;
  bool begun = false;
};

struct MaplistEntry {
  std::string listName;
  float listLat = 0;
  float listLon = 0;
  float listRange = 0;
  std::string listComment;
};

// One entry line: name, latitude, longitude and range separated by commas, then a comma and
// the comment (the rest of the line; empty when the line ends after the range).
MaplistEntry parseMaplistEntry(std::string_view line);
// Takes the next line of a MAPLIST file into the store; false once the store is full.
bool takeMaplistLine(MaplistReading& reading, MaplistStore& store, std::string_view line);
// A value cut down to two decimals (the largest multiple of 0.01 not above it) as the listing
// shows it: 39.2888 is listed as 39.28.
float cutToHundredths(float value);

// Asks for the MAPLIST file and reads it; sets bordersShown when it could be read. Warns when
// the list holds more active maps than VIKO accepts.
void readMaplist(Editor& editor);
// The table of the MAPLIST entries, in pages of the screen.
void listMaplist(Editor& editor);
// The border display: the screen mode "SHOW" and the borders drawn.
void showMapBorders(Editor& editor);
