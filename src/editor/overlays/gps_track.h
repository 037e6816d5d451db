#pragma once
// GPS track histories (".HST" files): every logged position plotted as a purple circle over
// the map, kept until the program ends.
#include <string>
#include <string_view>

#include "editor/core/editor.h"

// The file a typed answer names: ".hst" added when the name has no "." from its third
// character on, the whole name upper-cased.
std::string trackFileName(std::string_view typed);
// The position in one record: columns 26-27 and 28-32 whole degrees and minutes of latitude,
// 33 "N" or "S"; columns 35-37 and 38-42 of longitude, 43 "W" or "E" (west positive). A field
// that does not begin with a number gives 0, so short or damaged records give 0 there.
LatLon parseTrackRecord(std::string_view record);

// Where reading a history file's records has got to: one record per item, an item being the
// text up to the next comma or line end.
struct TrackReading {
  int recordsSeen = 0;   // records met, those past the store's end included
};
// Takes one line of a history file into the store from entry trackCount + 1 on; the records
// past the store's end are counted, not stored.
void takeTrackLine(TrackReading& reading, TrackStore& store, std::string_view line);

// TASKS GPStrack: asks for a history file (Enter lists them, Q gives up), reads and plots it.
void loadTrack(Editor& editor);
