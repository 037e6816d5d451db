#pragma once
// The scan of a map over the DLG files: the four-corner test in the UTM frame, and the walk over
// the records of a DLG optional-format file (80-character records, 82 bytes with CR LF or 80
// unblocked) that hands each kept line to the extraction.
#include <string_view>

#include "converter/converter.h"

// Where the parts of a line element lie, for the coordinate records beginning at `first`.
struct LineElementExtent {
  long coordinateFirst = 0;
  long coordinateRecords = 0;
  long attributeRecord = 0;  // its first attribute record; 0 when it has no codes
  long last = 0;             // its last record
};
LineElementExtent lineElementExtent(long first, long pairs, long codes);

// The four-corner test on grid offsets (metres) of the south-west and north-east corners.
bool cornersOverlap(const MapBox& box, float dxSW, float dySW, float dxNE, float dyNE);

// Reads the corners of the open DLG file, updating the UTM frame; true when it overlaps the map.
bool dlgFileCoversMap(Converter& converter);
// Reads every overlapping DLG file for the current map, extracting its Segments into "temp".
void scanDlgFiles(Converter& converter);
// Walks the open DLG file's records, extracting the kept lines.
void readDlgFile(Converter& converter);

