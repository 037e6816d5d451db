#include "editor/overlays/usgs_cd.h"

#include <algorithm>
#include <cmath>

#include "editor/core/new_map.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "editor/editing/point_editing.h"
#include "map/number_text.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// The band is symmetric as a ratio: a slope may change by a factor of 1.2 either way and still
// count as straight.
constexpr float StraightBandLow = 1 / 1.2f;
constexpr float StraightBandHigh = 1.2f;
constexpr float EastWestSlope = 0.1f;     // slopes below this in size run east-west
constexpr float NorthSouthSlope = 10;     // above this, north-south
// Avoids dividing by 0 on a due north-south step, while still giving a slope far above
// NorthSouthSlope for any ordinary latitude step.
constexpr float NoLongitudeStep = 1e-7f;  // stands for a longitude difference of 0
constexpr float FineScale = 610;          // from this scale on the minimum step is in pixels
constexpr float FineStepPixels = 2.4f;
constexpr float CoarseStepDegrees = 0.004f;
constexpr int FeatureNameStop = MaxFeatureNames - 1;

constexpr int StartColour = LightBlue;  // blue circles start lines
constexpr int DiscardColour = Red;
constexpr int KeptColour = Yellow;
constexpr int EndColour = LightGreen;    // green boxes end lines
constexpr int CounterColumn = 75;

struct CodeRule {
  std::string_view code;
  RankFilter filter;
};

// The first test's window, the second test's bounds and the colour of each known code.
constexpr int NoExtraRanks = std::numeric_limits<int>::min();
// Black stands for "colour by rank" in lineColour. The WB row passes rank 0 and ranks 5 to 20; the
// ST row passes ranks up to 2, 5 to 16 and 43 to 50.
const CodeRule CodeRules[] = {
    {"RD", {{0, 99}, NoExtraRanks, false, 0, 0, Black}},
    {"PB", {{0, 99}, NoExtraRanks, false, 0, 0, Brown}},
    {"AB", {{0, 99}, NoExtraRanks, false, 0, 0, Yellow}},
    {"CF", {{0, 99}, NoExtraRanks, false, 0, 0, Yellow}},
    {"RR", {{0, 99}, NoExtraRanks, false, 0, 0, DarkGrey}},
    {"WB", {{0, 20}, NoExtraRanks, true, 0, 5, LightCyan}},
    {"ST", {{5, 50}, 2, true, 16, 43, Cyan}},
};

std::string_view columns(std::string_view record, std::size_t first, std::size_t count) {
  if (record.size() < first) return {};
  return record.substr(first - 1, count);
}

float fieldValue(std::string_view record, std::size_t first, std::size_t count) {
  return static_cast<float>(readNumber(columns(record, first, count)));
}

// Degrees, minutes and seconds summed in that order, in 32-bit floats.
float degreesMinutesSeconds(float degrees, float minutes, float seconds) {
  return degrees + minutes / 60 + seconds / 3600;
}

// The category file's whole records, one read ahead, so that the reading knows whether a record
// is the file's last; a short piece at the end is no record.
struct GrfRecords {
  Platform& platform;
  InputFile& file;
  std::string ahead;
  bool hasAhead = false;
};

void readAhead(GrfRecords& records) {
  records.ahead = readByteCount(records.platform, records.file, GrfRecordLength);
  // A short read ends the file for this reader, whatever bytes it brought.
  records.hasAhead = records.ahead.size() == GrfRecordLength;
}

bool nextRecord(GrfRecords& records, std::string& record) {
  if (!records.hasAhead) return false;
  // The swap hands over the record without a copy; the caller's old buffer is then overwritten by
  // the next read, so record is valid only until the following call.
  record.swap(records.ahead);
  readAhead(records);
  return true;
}

// A key typed while the file is read, or "". Unlike the main loop's poll it does not end a
// headless run whose key script is used up: the reading is not waiting for a key.
std::string keyTypedMeanwhile(Platform& platform) {
  pumpWindow(platform);
  const Keyboard& keyboard = platform.keyboard;
  bool keyAhead = !keyboard.queue.empty();
  const std::vector<ScriptStep>& steps = keyboard.script.steps;
  // Looks through every script step not yet run, so a key counts even when steps of another kind
  // stand before it. pollKey is called only when a key is known to be there.
  for (std::size_t i = keyboard.script.next; i < steps.size() && !keyAhead; ++i) {
    keyAhead = steps[i].kind == ScriptStep::Kind::key;
  }
  return keyAhead ? pollKey(platform) : std::string();
}

void printAt(Display& display, int row, int column, std::string_view text) {
  moveTextCursor(display, row, column);
  printText(display, text, false);
}

// A counter in the six columns left at the row's end.
void printCounter(Display& display, int row, long value) {
  std::string text = signedNumberText(static_cast<float>(value));
  // Too long a text loses its front, so the digits that change stay in view.
  if (text.size() > 6) text.erase(0, text.size() - 6);
  printAt(display, row, CounterColumn, text);
}

struct Counters {
  long pointsTested = 0;  // PTS
  long slotsUsed = 0;     // USED
  long linesRead = 0;     // LINE
};

// The new map's point list while a load builds it: the current line's Feature is begun at its
// first stored point; each later point goes before the EndMarker.
struct MapBuilder {
  std::string name;
  bool featureBegun = false;
  long lastStoredRecord = 0;
  bool full = false;
};

bool storePoint(Editor& editor, MapBuilder& builder, Counters& counters, MapPixel pixel,
                long record) {
  if (builder.lastStoredRecord == record) return true;  // never the same record twice
  MapDocument& document = editor.document;
  if (!builder.featureBegun) {
    if (!beginFeature(editor, builder.name, pixel)) return false;
    builder.featureBegun = true;
    counters.slotsUsed += 2;
  } else {
    const int slot = document.pointCount;
    if (slot + 1 > MaxPointSlots) return false;
    document.x[slot] = pixel.x;
    document.y[slot] = pixel.y;
    document.pointCount = slot + 1;
    document.x[slot + 1] = 0;
    document.y[slot + 1] = 0;
    editor.state.selection.currentPoint = slot;
    counters.slotsUsed += 1;
  }
  builder.lastStoredRecord = record;
  return true;
}

// The new map's scale, origin and extents by the load's questions. False when there is no
// scale to build a map at (the map in memory is then left alone).
bool askLoadSettings(Editor& editor, float& pixelsPerDegree, LatLon& origin) {
  UsgsSettings& usgs = editor.overlays.usgs;
  EditorState& state = editor.state;
  if (editor.boxPpd == 0) askBoxPpd(editor);
  pixelsPerDegree = editor.boxPpd;
  if (!(pixelsPerDegree != 0) || !std::isfinite(pixelsPerDegree)) {
    beep(editor, AttentionBeep);
    showStatusLine(editor, AnswerRow, "USGS Load needs a map scale: enter a PPD other than 0",
                   LightRed);
    return false;
  }
  // Once set, the origin offered is that of the map in memory: the last load's, or that of a
  // map loaded or converted since.
  origin = {editor.document.header.originLat, editor.document.header.originLon};
  if (!state.usgsOriginSet) {
    origin.lat = editor.view.centreLat + CentreBelowOrigin / pixelsPerDegree;
    origin.lon = editor.view.centreLon + CentreRightOfOrigin / pixelsPerDegree;
    usgs.latExtent = 1;
    usgs.lonExtent = 1;
    state.usgsOriginSet = true;
  }
  std::string answer = askLine(editor, "Round-off LAT ORIGIN of " + signedNumberText(origin.lat));
  if (!answer.empty()) origin.lat = static_cast<float>(readNumber(answer));
  answer = askLine(editor, "Round-off LON ORIGIN of " + signedNumberText(origin.lon));
  if (!answer.empty()) origin.lon = static_cast<float>(readNumber(answer));
  answer = askLine(editor, "LATitude extent (100%)");
  if (!answer.empty()) usgs.latExtent = static_cast<float>(readNumber(answer) / 100);
  answer = askLine(editor, "LONgitude extent (100%)");
  if (!answer.empty()) usgs.lonExtent = static_cast<float>(readNumber(answer) / 100);
  return true;
}

// The new map replaces the one in memory: its header, the view's scales for it, no points.
void startLoadedMap(Editor& editor, float pixelsPerDegree, LatLon origin) {
  Viewport& view = editor.view;
  MapHeader& header = editor.document.header;
  header.pixelsPerDegree = pixelsPerDegree;
  header.originLat = origin.lat;
  header.originLon = origin.lon;
  updateMapPixelScales(editor);
  header.mapCentreLat = view.centreLat;
  header.mapCentreLon = view.centreLon;
  fillNewHeader(editor, pixelsPerDegree);
  header.comments[1] = "Decimal LAT  of map ORIGIN";
  header.comments[2] = "Decimal LONG of map ORIGIN";
  header.formatLine =
      "Map generated by VELDOR from USGS 2,000,000:1 CD ROM (data valid mid-1980's)";
}

}  // namespace

// Fails on a count that is blank or holds anything but digits, and then leaves line untouched. The
// count has at most six digits, so value cannot overflow.
bool parseGrfLineRecord(std::string_view record, GrfLineRecord& line) {
  const std::string_view count = trimBlanks(columns(record, 10, 6));
  if (count.empty()) return false;
  long value = 0;
  for (const char digit : count) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  line.pointRecords = value;
  const std::string_view id = columns(record, 1, 7);
  const std::string_view rank = columns(record, 8, 2);
  // An id of "  12345", rank "16" and columns 16-20 of "00042" give the name "12345-16-00042".
  line.featureName = std::string(trimLeadingBlanks(id)) + "-" + std::string(rank) + "-" +
                     std::string(columns(record, 16, 5));
  line.lineRank = static_cast<int>(readNumber(rank));
  return true;
}

// "393000" in columns 1-6 gives latitude 39.5 and "0763000" in columns 8-14 gives longitude 76.5.
// Columns 7 and 15 are not read, so no direction is taken from them; longitudes are used as west
// positive.
LatLon parseGrfPointRecord(std::string_view record) {
  LatLon place;
  place.lat = degreesMinutesSeconds(fieldValue(record, 1, 2), fieldValue(record, 3, 2),
                                    fieldValue(record, 5, 2));
  place.lon = degreesMinutesSeconds(fieldValue(record, 8, 3), fieldValue(record, 11, 2),
                                    fieldValue(record, 13, 2));
  return place;
}

RankFilter rankFilterFor(std::string_view code, const RankWindow& previous) {
  for (const CodeRule& rule : CodeRules) {
    if (rule.code == code) return rule.filter;
  }
  // An unknown code takes over the window of the category before it, which is why the caller
  // stores the window after each choice.
  RankFilter filter;
  filter.window = previous;
  return filter;
}

bool rankPasses(const RankFilter& filter, int lineRank) {
  // A rank passes by either route, the low ranks or the window, and the skipped span is then cut
  // out of both. Its two bounds are not part of it: with 16 and 43, ranks 17 to 42 go.
  const bool inWindow =
      lineRank <= filter.passAtOrBelow ||
      (lineRank >= filter.window.rankMinimum && lineRank <= filter.window.rankMaximum);
  if (!inWindow) return false;
  return !(filter.skipping && lineRank > filter.skipAbove && lineRank < filter.skipBelow);
}

int lineColour(const RankFilter& filter, int lineRank) {
  // Only a filter with colour Black goes by rank: 13 is light green, 14 light red, 20 red, and 24
  // and above light grey.
  if (filter.colour != Black) return filter.colour;
  if (lineRank < 14) return LightGreen;
  if (lineRank < 20) return LightRed;
  if (lineRank < 24) return Red;
  return LightGrey;
}

float thinningStep(float pixelsPerDegree) {
  // The two rules nearly meet at the switch: at 610 pixels per degree the step is 2.4 / 610, about
  // 0.0039 degrees, against 0.004 just below it. At 1200 it is 0.002.
  return pixelsPerDegree >= FineScale ? FineStepPixels / pixelsPerDegree : CoarseStepDegrees;
}

// Judges a point by the slope of the step leading to it against the slope of the step before.
// thinning carries the last judged point from call to call, so points must come in file order.
PointMark judgePoint(Thinning& thinning, float lat, float lon, long recordNumber,
                     bool lastRecord) {
  // Both of the first two records are line starts, so no slope exists yet when the third is
  // judged. It is compared with slope 0 and kept unless it runs nearly east-west, takes a very
  // short step or happens to be discarded by no other rule.
  if (recordNumber <= 2) {
    thinning.previousSlope = 0;
    thinning.previousLat = lat;
    thinning.previousLon = lon;
    return PointMark::lineStart;
  }
  float dLon = lon - thinning.previousLon;
  if (dLon == 0) dLon = NoLongitudeStep;
  const float dLat = lat - thinning.previousLat;
  const float slope = dLat / dLon;
  const float previous = thinning.previousSlope;
  float ratio;
  // Ratios mean little for nearly level or nearly upright steps: slopes 0.01 and 0.05 differ
  // fivefold but both look level. Such pairs, and steps below minimumStep in both directions,
  // count as straight.
  if ((std::fabs(slope) < EastWestSlope && std::fabs(previous) < EastWestSlope) ||
      (std::fabs(slope) > NorthSouthSlope && std::fabs(previous) > NorthSouthSlope) ||
      (std::fabs(dLon) < thinning.minimumStep && std::fabs(dLat) < thinning.minimumStep)) {
    ratio = 1;
  } else {
    // A change from slope 1 to 1.1 gives 0.91 and is discarded; from 1 to 2 it gives 0.5 and is
    // kept. A change of sign gives a negative ratio and is kept. Slope 0 is taken apart to avoid
    // the division.
    ratio = slope == 0 ? 0 : previous / slope;
  }
  // Updated for discarded points too, so each step is measured from the record judged just before
  // it, not from the last one kept.
  thinning.previousSlope = slope;
  thinning.previousLat = lat;
  thinning.previousLon = lon;
  const bool straight = ratio >= StraightBandLow && ratio <= StraightBandHigh;
  // The last record is kept however straight it runs, so that the line reaches its end.
  return straight && !lastRecord ? PointMark::discarded : PointMark::kept;
}

LoadFrame loadFrame(float latExtent, float lonExtent) {
  LoadFrame frame;
  // The frame's first row and column are 1: pixel 0 would be a marker's X.
  frame.yMinimum = std::max(1.0f, CentreBelowOrigin + 1 - CentreBelowOrigin * latExtent);
  frame.yMaximum = CentreBelowOrigin + CentreBelowOrigin * latExtent;
  frame.xMinimum = std::max(1.0f, CentreRightOfOrigin + 1 - CentreRightOfOrigin * lonExtent);
  frame.xMaximum = CentreRightOfOrigin + CentreRightOfOrigin * lonExtent;
  return frame;
}

namespace {

// The category file and the path before it, each question offering the last answer.
void askCategoryFile(Editor& editor) {
  UsgsSettings& usgs = editor.overlays.usgs;
  EditorState& state = editor.state;
  std::string answer =
      askLine(editor, "Which category (AB,CF,PB,RD,RR,ST,WB) (" + usgs.usgsCategory + ")");
  if (!answer.empty()) {
    if (answer.find('.') == std::string::npos) answer += ".GRF";
    usgs.usgsCategory = answer;
  }
  printAt(editor.platform.display, GraphicsTextRows - 1, 1,
          "VELDOR will add the CATEGORY (RD,ST,WB,etc).GRF to the PATH\\FILENAME above.    ");
  answer = askLine(
      editor, "Enter DRIVE:PATH\\filename up to CATEGORY (" + state.files.usgsFilePrefix + ")");
  if (!answer.empty()) state.files.usgsFilePrefix = answer;
}

// The category's filter; its first test is kept as the window an unknown code uses next time.
RankFilter storeCategoryFilter(UsgsSettings& usgs) {
  const std::string code = upperCased(usgs.usgsCategory.substr(0, 2));
  const RankFilter filter = rankFilterFor(code, usgs.rankWindow);
  usgs.rankWindow = filter.window;
  return filter;
}

// The range, the legend of the marks and the names of the counters at the right.
void printLoadPanel(Display& display, bool overlay, float pixelsPerDegree) {
  printAt(display, 5, 72,
          "RNG" + signedNumberText(std::floor(NewMapRangeFactor / pixelsPerDegree)));
  printAt(display, GraphicsTextRows - 1, 1,
          overlay ? "While USGS OVERLAYED, do not redraw map or you will have to do it again..."
                  : "Blue circles start lines, Green Box ends.  Red points discarded, Yellow Kept!");
  printAt(display, 1, 71, "PTS     ");
  printAt(display, 2, 71, "USED    ");
  printAt(display, 3, 71, "LINE    ");
  printAt(display, 4, 71, "USED    ");
  printAt(display, 6, 72, "RNK");
}

// One reading of the category file: what each line's reading shares.
struct LoadPass {
  Editor& editor;
  bool overlay;             // drawn over the map only, nothing stored
  RankFilter filter;
  LoadFrame frame;
  Thinning thinning;
  GrfRecords records;
  Counters counters;
  ScreenPoint previousScreen;
  bool storeFull = false;   // the point slots ran out: the reading stops
};

// Where a point read falls in map pixels, or false when it is passed over: an overlay draws
// only what lies near the view, a load keeps only what lies in its frame.
bool placeInReach(const LoadPass& pass, LatLon place, float& x, float& y) {
  const Viewport& view = pass.editor.view;
  if (pass.overlay) {
    const float width = view.range / (view.lonFactor * 35);
    if (!(place.lat >= view.centreLat - view.range / 50 &&
          place.lat <= view.centreLat + view.range / 60 && place.lon >= view.centreLon - width &&
          place.lon <= view.centreLon + width)) {
      return false;
    }
  }
  const MapPosition position =
      placeToMapRoundHalfEven(pass.editor.document.header, place.lat, place.lon);
  y = position.y;
  x = position.x;
  if (x == 0) x = -1;
  const LoadFrame& frame = pass.frame;
  return pass.overlay ||
         (y >= frame.yMinimum && y <= frame.yMaximum && x >= frame.xMinimum && x <= frame.xMaximum);
}

// Draws a point's mark: a line's start at the point itself, a judgement at the point before it.
// True when the point is to be stored: a yellow mark stores the point just read, and the first
// two records and the last are so stored as themselves.
bool drawMark(LoadPass& pass, ScreenPoint screen, PointMark mark) {
  Display& display = pass.editor.platform.display;
  if (mark == PointMark::lineStart) {
    drawCircle(display, screen.x, screen.y, 2, StartColour);
    return true;
  }
  plotPoint(display, pass.previousScreen.x, pass.previousScreen.y,
            mark == PointMark::discarded ? DiscardColour : KeptColour);
  pass.counters.pointsTested += 1;
  return mark == PointMark::kept;
}

// Reads one line record and its point records, drawing and (for a load) storing the points
// its rank passes. False when the line record cannot be read: the file is not followed further.
bool readLine(LoadPass& pass) {
  Editor& editor = pass.editor;
  Display& display = editor.platform.display;
  Counters& counters = pass.counters;
  counters.linesRead += 1;
  printCounter(display, 1, counters.pointsTested);
  printCounter(display, 2, counters.slotsUsed);
  printCounter(display, 3, counters.linesRead);
  printCounter(display, 4, editor.document.featureNameCount);

  std::string record;
  nextRecord(pass.records, record);
  GrfLineRecord line;
  if (!parseGrfLineRecord(record, line)) return false;
  printCounter(display, 6, line.lineRank);
  editor.state.selection.currentColour = lineColour(pass.filter, line.lineRank);
  const bool passes = rankPasses(pass.filter, line.lineRank);
  MapBuilder builder{line.featureName};

  for (long m = 1; m <= line.pointRecords; ++m) {
    if (!nextRecord(pass.records, record)) break;  // the file holds fewer records than announced
    const bool lastRecord = m == line.pointRecords || !pass.records.hasAhead;
    if (!passes) continue;
    const LatLon place = parseGrfPointRecord(record);
    float x = 0;
    float y = 0;
    if (!placeInReach(pass, place, x, y)) continue;
    const ScreenPoint screen = mapToScreen(editor, x, y);
    const PointMark mark = judgePoint(pass.thinning, place.lat, place.lon, m, lastRecord);
    // Inside the load frame both values fit a map pixel.
    if (drawMark(pass, screen, mark) && !pass.overlay &&
        !storePoint(editor, builder, counters,
                    {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, m)) {
      pass.storeFull = true;
      break;
    }
    pass.previousScreen = screen;
  }
  const ScreenPoint end = pass.previousScreen;
  drawLine(display, end.x - 1, end.y - 1, end.x + 1, end.y + 1, EndColour, LineKind::box);
  return true;
}

// Says why the reading stopped early, closes the file and ends the point list with its marker.
void finishReading(Editor& editor, const LoadPass& pass, InputFile& file) {
  Display& display = editor.platform.display;
  MapDocument& document = editor.document;
  if (!pass.overlay && document.featureNameCount > FeatureNameStop - 1) {
    printAt(display, 12, 20, "PROCESSING STOPPED... TOO MANY LLINES!...");
  }
  if (pass.storeFull) printAt(display, 13, 20, "PROCESSING STOPPED... TOO MANY POINTS!...");
  closeInput(file);
  if (document.x[document.pointCount] != 0) {
    document.x[document.pointCount] = 0;
    document.y[document.pointCount] = 0;
  }
  beep(editor, TaskDoneBeep);
}

}  // namespace

void usgsCdOverlay(Editor& editor) {
  EditorState& state = editor.state;
  Platform& platform = editor.platform;
  const bool overlay = state.turn.lastCommand == "U";

  float pixelsPerDegree = editor.document.header.pixelsPerDegree;
  LatLon origin;
  if (!overlay && !askLoadSettings(editor, pixelsPerDegree, origin)) return;
  state.settings.redrawOn = false;
  state.screen.displayFrozen = true;
  askCategoryFile(editor);
  UsgsSettings& usgs = editor.overlays.usgs;
  const RankFilter filter = storeCategoryFilter(usgs);

  // The file is opened before a load empties the map, so a name that cannot be read leaves
  // the map in memory as it was.
  InputFile file;
  state.turn.lastErrorNumber = 0;
  if (!openInput(platform, file, state.files.usgsFilePrefix + usgs.usgsCategory)) return;
  if (!overlay) startLoadedMap(editor, pixelsPerDegree, origin);
  printLoadPanel(platform.display, overlay, pixelsPerDegree);

  LoadPass pass{editor, overlay, filter, loadFrame(usgs.latExtent, usgs.lonExtent), {},
                {platform, file, {}, false}, {}, {}};
  pass.thinning.minimumStep = thinningStep(pixelsPerDegree);
  readAhead(pass.records);
  while (pass.records.hasAhead && !pass.storeFull &&
         (overlay || editor.document.featureNameCount != FeatureNameStop)) {
    if (!keyTypedMeanwhile(platform).empty() || !readLine(pass)) break;
  }
  finishReading(editor, pass, file);
}
