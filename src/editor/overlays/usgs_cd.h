#pragma once
// The USGS 2,000,000:1 CD category files (".GRF", 20-byte records): their lines drawn over the
// map as a tracing aid (U), or thinned into a new map (Alt-U).
#include <limits>
#include <string>
#include <string_view>

#include "editor/core/editor.h"

constexpr int GrfRecordLength = 20;

// A line record: columns 1-7 the line ID, 8-9 the lineRank, 10-15 the count of point records
// that follow, 16-20 further text.
struct GrfLineRecord {
  std::string featureName;  // ID without leading blanks, "-", the rank characters, "-", 16-20
  int lineRank = 0;
  long pointRecords = 0;
};
// False when the count field is not a number (blanks around digits only): the file cannot be
// followed past such a record.
bool parseGrfLineRecord(std::string_view record, GrfLineRecord& line);
// A point record: latitude D M S in columns 1-2, 3-4, 5-6, longitude (west positive) in 8-10,
// 11-12, 13-14.
LatLon parseGrfPointRecord(std::string_view record);

// What a category code keeps and how it draws: the two rank tests and the colour.
struct RankFilter {
  RankWindow window;          // first test: ranks outside it are passed over
  int passAtOrBelow = std::numeric_limits<int>::min();  // these ranks pass the first test too
  bool skipping = false;      // second test: ranks strictly between the bounds are passed over
  int skipAbove = 0;
  int skipBelow = 0;
  int colour = 0;             // 0 (Black): by the line's rank
};
// The filter of a category code ("RD", "ST", ...); an unknown code keeps `previous` as its
// first test.
RankFilter rankFilterFor(std::string_view code, const RankWindow& previous);
bool rankPasses(const RankFilter& filter, int lineRank);
int lineColour(const RankFilter& filter, int lineRank);

// The thinning while reading: each point after a line's first two judges the point before it.
enum class PointMark {
  lineStart,  // one of a line's first two records: a blue circle, stored
  discarded,  // the previous point lies on a straight run: marked red
  kept,       // the direction changes at the previous point (or the line ends): marked yellow
};
struct Thinning {
  float minimumStep = 0;  // degrees: smaller moves on both axes count as no turn
  float previousSlope = 0;
  float previousLat = 0;
  float previousLon = 0;
};
// The minimum step at a scale: 2.4 map pixels from 610 pixels per degree on, else 0.004 degrees.
float thinningStep(float pixelsPerDegree);
PointMark judgePoint(Thinning& thinning, float lat, float lon, long recordNumber, bool lastRecord);

// The part of the new map's pixel frame a load keeps, by the two extents (1 = the whole
// 1512 x 1000 frame).
struct LoadFrame {
  float xMinimum = 0, xMaximum = 0, yMinimum = 0, yMaximum = 0;
};
LoadFrame loadFrame(float latExtent, float lonExtent);

// U and Alt-U: reads one category file and draws it over the map (lastCommand "U") or makes it
// a new map.
void usgsCdOverlay(Editor& editor);
