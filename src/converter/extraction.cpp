#include "converter/extraction.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "converter/dlg_fields.h"
#include "converter/progress_line.h"
#include "converter/map_output.h"
#include "converter/record_io.h"

namespace {

constexpr int PairsPerRecord = DlgLayout::PairsPerCoordinateRecord;
constexpr int CoordinateFieldWidth = DlgLayout::CoordinateEasting.width;
static_assert(DlgLayout::CoordinateNorthing.firstColumn ==
                  DlgLayout::CoordinateEasting.firstColumn + CoordinateFieldWidth &&
              DlgLayout::CoordinateNorthing.width == CoordinateFieldWidth);

// The column of pair `pair`'s easting in a coordinate record.
constexpr int coordinateColumn(int pair) {
  return DlgLayout::CoordinateEasting.firstColumn + pair * DlgLayout::CoordinatePairColumns;
}

// The attribute codes that decide a line's class: major codes and the minor codes read with
// them in the first pair.
constexpr long WaterMajor = 50;        // a stream with a minor code of the stream range or others
constexpr long StreamMinorFirst = 200, StreamMinorLast = 206;
constexpr long StreamMinorLeftOut = 202;  // within the range, not a stream
constexpr long StreamMinorOthers[] = {605, 606};
constexpr long RoadMajor = 170;        // a road: its class above the floor, below the detail level
constexpr long RoadClassFloor = 200;
constexpr long RoadBpMinor = 615;      // a road line kept with the tag "bp"
constexpr long InterstateMajor = 172;  // these four, in the first pair or a road's second,
constexpr long UsRouteMajor = 173;     // name the route
constexpr long StateRouteMajor = 174;
constexpr long CountyRouteMajor = 176;  // a road's second pair only: names, does not keep

// The rough placing of a point is off by far less than this.
constexpr double RoughMarginMetres = 1;
// Points this far within the box edges are taken as inside by the rough tests.
constexpr double InnerMarginMetres = 4;

// A 12-column coordinate field; records are 80 columns, so the field is always whole.
inline double coordinateField(std::string_view record, int firstColumn) {
  const char* const begin = record.data() + (firstColumn - 1);
  double value = 0;
  if (readPlainDecimal(begin, begin + CoordinateFieldWidth, value)) return value;
  return dlgFieldNumber(record, firstColumn, CoordinateFieldWidth);
}

enum class PairReading { outside, exact, end };

// Reads the pair at `column` into x and y unless it plainly lies outside the box.
PairReading readPair(const Converter& converter, const RoughBounds& bounds, std::string_view record,
                     int column, double& x, double& y) {
  const char* const field = record.data() + (column - 1);
  // Most points lie far from the box, which the whole metres of a coordinate tell without
  // reading it; first the easting (most points lie east or west), then the northing. Either one
  // beyond its bounds leaves the point outside whatever the other reads.
  const std::uint64_t eastingKey = metresKey<6>(field);
  if (eastingKey != 0) {  // a non-zero easting: the pair is not the end of the record's pairs
    if (keyBeyond(eastingKey, bounds.minEastingKey, bounds.maxEastingKey) ||
        keyBeyond(metresKey<7>(field + CoordinateFieldWidth), bounds.minNorthingKey,
                  bounds.maxNorthingKey))
      return PairReading::outside;
  }
  std::uint64_t hx = 0, hy = 0;
  if (readHundredths(field, hx) && hx != 0) {
    if (eastingBeyondRoughBounds(bounds, hx)) return PairReading::outside;
    if (readHundredths(field + CoordinateFieldWidth, hy)) {
      if (beyondRoughBounds(bounds, hx, hy) ||
          plainlyOutsideBox(converter.box, converter.frame, hx, hy))
        return PairReading::outside;
      x = static_cast<double>(hx) / 100.0;
      y = static_cast<double>(hy) / 100.0;
      return PairReading::exact;
    }
  }
  x = coordinateField(record, column);
  if (x == 0) return PairReading::end;
  y = coordinateField(record, column + CoordinateFieldWidth);
  return PairReading::exact;
}

// The last three characters of a minor-code field ("  0095" gives "095").
std::string lastThree(std::string_view field) {
  return std::string(field.size() > 3 ? field.substr(field.size() - 3) : field);
}

void stopAtTableLimit(Converter& converter, const char* message) {
  flushProgress(converter);
  Display& display = converter.platform.display;
  printText(display, "", true);
  printText(display, message, true);
  reportError(converter.platform, IndexErrorNumber);
}

// The 9 characters of a point record at `line`, from the texts of its coordinates.
void writePointRecord(Converter& converter, char* line, MapPixel point) {
  auto& texts = converter.coordinateTexts;
  constexpr int count = static_cast<int>(std::tuple_size_v<std::decay_t<decltype(texts)>>);
  if (!converter.coordinateTextsMade) {
    std::array<char, FixedLineLength> text;
    for (int value = 0; value < count; ++value) {
      writePointLine(text.data(), value, value);
      std::copy_n(text.begin(), texts[0].size(), texts[static_cast<std::size_t>(value)].begin());
    }
    converter.coordinateTextsMade = true;
  }
  if (point.x < 0 || point.x >= count || point.y < 0 || point.y >= count) {
    writePointLine(line, point.x, point.y);
    return;
  }
  constexpr std::size_t width = 4;
  std::memcpy(line, texts[static_cast<std::size_t>(point.x)].data(), width);
  line[width] = ',';
  std::memcpy(line + width + 1, texts[static_cast<std::size_t>(point.y)].data(), width);
}

// Writes the run as a Segment: marker, feature-name record, points.
void writeRun(Converter& converter, int colour) {
  RunBuffer& run = converter.runBuffer;
  MapProgress& map = converter.map;
  if (map.segmentCount >= MaxSegments) {
    stopAtTableLimit(converter, "TOO MANY LINE SEGMENTS FOR ONE MAP: MORE THAN 4095");
    return;
  }
  appendRecord(converter, converter.temp, FixedFeatureStartLine);
  appendRecord(converter, converter.temp, featureNameLine(colour, run.label));
  map.linesWritten += 2;
  map.segmentCount += 1;
  const auto s = static_cast<std::size_t>(map.segmentCount);
  converter.segmentTable[s] = static_cast<std::int32_t>(map.linesWritten - 1);
  SegmentEnds& ends = converter.segments[s];
  ends.colour = colour;
  ends.used = false;
  std::vector<int>& order = run.order;
  segmentPointOrder(run, run.label.compare(0, 2, "st") == 0, order);
  // The point records made at once, then handed over as one run of records.
  char* const text = run.text.data();
  std::vector<MapPixel>& points = converter.tempPoints;
  const auto firstRecord = static_cast<std::size_t>(map.linesWritten + 1);
  if (points.size() <= firstRecord + order.size())
    points.resize((firstRecord + order.size()) * 2 + 1);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const MapPixel point = {run.x[order[i]], run.y[order[i]]};
    char* const line = text + i * FixedRecordLength;
    writePointRecord(converter, line, point);
    line[FixedLineLength] = '\r';
    line[FixedLineLength + 1] = '\n';
    points[firstRecord + i] = point;
  }
  appendRecordRun(converter, converter.temp, text, static_cast<long>(order.size()),
                  map.linesWritten);
  converter.segmentTable[s + 1] = static_cast<std::int32_t>(map.linesWritten + 1);
}

// Draws the points of the run taken since its drawing last went to the display, as one polyline
// on from the last one drawn: the same lines as drawing each on from the one before.
void drawPendingRun(Converter& converter, int colour) {
  RunBuffer& run = converter.runBuffer;
  if (!run.penDown || run.length - run.drawnTo < 2) return;
  drawPolyline(converter.platform.display, run.screen.data() + 2 * run.drawnTo,
               run.length - run.drawnTo, colour);
  run.drawnTo = run.length - 1;
}

// The pen goes up: an inside run of two or more points becomes a Segment.
void endRun(Converter& converter, int colour) {
  RunBuffer& run = converter.runBuffer;
  drawPendingRun(converter, colour);
  if (run.penDown && run.length > 1) writeRun(converter, colour);
  run.penDown = false;
  run.length = 0;
}
// Inline for the many points outside the box, where the pen is mostly up already.
inline void penUp(Converter& converter, int colour) {
  if (converter.runBuffer.penDown) endRun(converter, colour);
}

}  // namespace

LineClass classifyLine(int detailLevel, std::string_view record) {
  using DlgLayout::AttributeMajor, DlgLayout::AttributeMinor, DlgLayout::AttributePairColumns;
  const auto major = [&](int pair) {
    return dlgFieldInteger(record, AttributeMajor.firstColumn + pair * AttributePairColumns,
                           AttributeMajor.width);
  };
  const auto minor = [&](int pair) {
    return dlgFieldInteger(record, AttributeMinor.firstColumn + pair * AttributePairColumns,
                           AttributeMinor.width);
  };
  const auto minorText = [&](int pair) {
    const auto begin =
        static_cast<std::size_t>(AttributeMinor.firstColumn - 1 + pair * AttributePairColumns);
    const auto width = static_cast<std::size_t>(AttributeMinor.width);
    return record.size() >= begin + width ? record.substr(begin, width)
                                          : std::string_view("      ");
  };
  const long maj1 = major(0), min1 = minor(0), maj2 = major(1);
  LineClass result;
  switch (maj1) {
    case WaterMajor:
      if ((min1 >= StreamMinorFirst && min1 <= StreamMinorLast && min1 != StreamMinorLeftOut) ||
          min1 == StreamMinorOthers[0] || min1 == StreamMinorOthers[1])
        result = {true, 3, "st"};
      break;
    case RoadMajor:
      if (min1 > RoadClassFloor && min1 < detailLevel)
        result = {true, 7, "rd"};
      else if (min1 == RoadBpMinor)
        result = {true, 10, "bp"};
      // The second pair may keep the line and gives the route's colour and name.
      switch (maj2) {
        case InterstateMajor: result = {true, 10, "I-" + lastThree(minorText(1))}; break;
        case UsRouteMajor: result = {true, 12, "us" + lastThree(minorText(1))}; break;
        case StateRouteMajor: result = {true, 4, "sr" + lastThree(minorText(1))}; break;
        case CountyRouteMajor:
          result.colour = 7;
          result.tag = "cr" + lastThree(minorText(1));
          break;
        default: break;
      }
      break;
    case InterstateMajor: result = {true, 10, "I" + lastThree(minorText(0))}; break;
    case UsRouteMajor: result = {true, 12, "us" + lastThree(minorText(0))}; break;
    case StateRouteMajor: result = {true, 4, "sr" + lastThree(minorText(0))}; break;
    default: break;
  }
  return result;
}

std::string runLabel(const std::string& tag, int counter) {
  const std::string head = tag.substr(0, 2);
  if (head != "st" && head != "rd") return tag;
  const std::string number = " " + std::to_string(counter);
  return head + (number.size() > 3 ? number.substr(number.size() - 3) : number);
}

bool plainlyOutsideBox(const MapBox& box, const UtmFrame& frame, std::uint64_t eastingHundredths,
                       std::uint64_t northingHundredths) {
  const double dx = static_cast<double>(eastingHundredths) * 0.01 - frame.centreEasting;
  const double dy = static_cast<double>(northingHundredths) * 0.01 - frame.centreNorthing;
  const double e = dx * frame.convergenceCos + dy * frame.convergenceSin;
  const double n = dy * frame.convergenceCos - dx * frame.convergenceSin;
  return std::fabs(e) > box.halfWidthMetres + RoughMarginMetres ||
         std::fabs(n) > box.halfHeightMetres + RoughMarginMetres;
}

RoughBounds roughBoundsFor(const MapBox& box, const UtmFrame& frame) {
  // The box's corners turned back by the convergence, with a margin well beyond the rough
  // placing's own (and beyond any rounding of the turn).
  const double width = box.halfWidthMetres + RoughMarginMetres;
  const double height = box.halfHeightMetres + RoughMarginMetres;
  const double c = std::fabs(static_cast<double>(frame.convergenceCos));
  const double s = std::fabs(static_cast<double>(frame.convergenceSin));
  const double unit = c * c + s * s;
  RoughBounds bounds;
  if (!(unit > 0.5 && unit < 2)) return bounds;  // no usable turn: every point is placed exactly
  const double spanE = (width * c + height * s) / unit * 1.01 + 2 * RoughMarginMetres;
  const double spanN = (width * s + height * c) / unit * 1.01 + 2 * RoughMarginMetres;
  const auto low = [](double metres) {
    return metres <= 0 ? 0 : static_cast<std::uint64_t>(std::floor(metres * 100));
  };
  const auto high = [](double metres) {
    return !(metres < 1e15) ? UINT64_MAX : static_cast<std::uint64_t>(std::ceil(metres * 100));
  };
  const double lowE = frame.centreEasting - spanE, highE = frame.centreEasting + spanE;
  const double lowN = frame.centreNorthing - spanN, highN = frame.centreNorthing + spanN;
  // A box wholly below zero or beyond any field's reach comes only from a damaged header (a zone
  // far from the map): no bounds then, every point is placed exactly. This also keeps each
  // conversion to whole hundredths within the range of its type (NaN fails every comparison).
  if (!(highE > 0 && highN > 0 && lowE < 1e15 && lowN < 1e15)) return bounds;
  bounds.minEasting = low(lowE);
  bounds.maxEasting = high(highE);
  bounds.minNorthing = low(lowN);
  bounds.maxNorthing = high(highN);
  // Whole metres below the lower bound's, or above the upper bound's rounded up, lie beyond.
  const auto keys = [](std::uint64_t lowest, std::uint64_t highest, std::uint64_t limit,
                       auto keyOf, std::uint64_t& lowKey, std::uint64_t& highKey) {
    const std::uint64_t lowMetres = lowest / 100;
    const std::uint64_t highMetres = highest / 100 + (highest % 100 != 0);
    lowKey = lowMetres >= limit ? UINT64_MAX : keyOf(lowMetres);
    highKey = highMetres >= limit ? UINT64_MAX : keyOf(highMetres);
  };
  keys(bounds.minEasting, bounds.maxEasting, 1000000, metresKeyOf<6>, bounds.minEastingKey,
       bounds.maxEastingKey);
  keys(bounds.minNorthing, bounds.maxNorthing, 10000000, metresKeyOf<7>, bounds.minNorthingKey,
       bounds.maxNorthingKey);
  // The offsets a, b of the largest upright rectangle within the turned box, less a margin:
  // a c + b s = width and a s + b c = height. Only where the rough tests are made depends on it;
  // every point is still placed exactly.
  const double innerWidth = box.halfWidthMetres - InnerMarginMetres;
  const double innerHeight = box.halfHeightMetres - InnerMarginMetres;
  const double det = c * c - s * s;
  if (det > 0.5 && innerWidth > 0 && innerHeight > 0) {
    const double a = (innerWidth * c - innerHeight * s) / det;
    const double b = (innerHeight * c - innerWidth * s) / det;
    const double lowInnerE = frame.centreEasting - a, lowInnerN = frame.centreNorthing - b;
    if (a > 0 && b > 0 && lowInnerE > 0 && lowInnerN > 0 && lowInnerE + 2 * a < 1e9 &&
        lowInnerN + 2 * b < 1e9) {
      bounds.innerMinEasting = high(lowInnerE);
      bounds.innerMaxEasting = low(lowInnerE + 2 * a);
      bounds.innerMinNorthing = high(lowInnerN);
      bounds.innerMaxNorthing = low(lowInnerN + 2 * b);
    }
  }
  return bounds;
}

std::vector<int> segmentPointOrder(const RunBuffer& run, bool stream) {
  std::vector<int> order;
  segmentPointOrder(run, stream, order);
  return order;
}

void segmentPointOrder(const RunBuffer& run, bool stream, std::vector<int>& order) {
  const int length = run.length;
  order.clear();
  if (length < 1) return;
  const bool reversed = run.y[length - 1] < run.y[0];
  const auto index = [&](int k) { return reversed ? length - 1 - k : k; };
  const int stride = stream ? 2 : 1;
  for (int k = 0; k < length; k += stride) order.push_back(index(k));
  if (order.back() != index(length - 1)) order.push_back(index(length - 1));
}

namespace {

// The waiting progress line goes to the screen before a drawing that reaches its text row,
// where the order of the two shows. Elsewhere the text may wait: each line's text covers the one
// before it (the counts only grow), and the last is drawn when the file ends.
inline void showProgressBeforeTextRow(Converter& converter, int colour, float screenY) {
  const RunBuffer& run = converter.runBuffer;
  if (screenY < CellSize || (run.penDown && run.lastScreenY < CellSize)) {
    drawPendingRun(converter, colour);
    flushProgress(converter);
  }
}

// Draws the point as the run's next: with the pen up it begins a run (a dot, the run's label),
// else a line from the run's last point, drawn with the run's next points (drawPendingRun).
// False when the run is full (an error was reported).
inline bool drawRunPoint(Converter& converter, const LineClass& lineClass, float screenX,
                         float screenY) {
  RunBuffer& run = converter.runBuffer;
  if (!run.penDown) {
    MapProgress& map = converter.map;
    plotPoint(converter.platform.display, screenX, screenY, lineClass.colour);
    map.runLabelCounter += 1;
    run.label = runLabel(lineClass.tag, map.runLabelCounter);
    run.length = 1;
    run.drawnTo = 0;
    run.penDown = true;
    return true;
  }
  if (run.length >= MaxRunPoints) {
    drawPendingRun(converter, lineClass.colour);
    stopAtTableLimit(converter, "A LINE HAS MORE THAN 1200 POINTS INSIDE THE MAP");
    return false;
  }
  run.length += 1;
  return true;
}

// Stores the drawn point as the run's last, on the screen and on the map.
inline void storeRunPoint(RunBuffer& run, MapPixel pixel, float screenX, float screenY) {
  run.lastScreenX = screenX;
  run.lastScreenY = screenY;
  run.screen[static_cast<std::size_t>(2 * run.length - 2)] = screenX;
  run.screen[static_cast<std::size_t>(2 * run.length - 1)] = screenY;
  // X = 0 marks Features in map files.
  run.x[static_cast<std::size_t>(run.length - 1)] =
      static_cast<std::int16_t>(pixel.x == 0 ? 1 : pixel.x);
  run.y[static_cast<std::size_t>(run.length - 1)] = static_cast<std::int16_t>(pixel.y);
}

// Takes an exactly read pair into the run: outside the box the pen goes up, inside the point is
// drawn and stored. False when the line's extraction stops (an error was reported).
[[gnu::always_inline]] inline bool takePair(Converter& converter, const LineClass& lineClass,
                                             double x, double y) {
  const BoxPlace place = mapPixelFor(converter.box, converter.frame, x, y);
  if (!place.inside) {
    penUp(converter, lineClass.colour);
    return true;
  }
  const MapPixel pixel = place.pixel;
  if (!place.fits) {
    drawPendingRun(converter, lineClass.colour);
    reportError(converter.platform, OverflowErrorNumber);
    return false;
  }
  const float screenX = static_cast<float>(pixel.x) * converter.box.screenXScale;
  const float screenY = static_cast<float>(pixel.y);
  showProgressBeforeTextRow(converter, lineClass.colour, screenY);
  if (!drawRunPoint(converter, lineClass, screenX, screenY)) return false;
  storeRunPoint(converter.runBuffer, pixel, screenX, screenY);
  return true;
}

// Takes the pairs of one coordinate record into the run, up to its first empty pair. False when
// the line's extraction stops (an error was reported).
inline bool extractRecordPairs(Converter& converter, const LineClass& lineClass,
                               const RoughBounds& bounds, std::string_view record) {
  for (int pair = 0; pair < PairsPerRecord; ++pair) {
    const int column = coordinateColumn(pair);
    double x = 0, y = 0;
    const PairReading reading = readPair(converter, bounds, record, column, x, y);
    if (reading == PairReading::end) break;
    if (reading == PairReading::outside) {
      penUp(converter, lineClass.colour);
      continue;
    }
    if (!takePair(converter, lineClass, x, y)) return false;
  }
  return true;
}

// A held record's entry: its pair count, then two bits per pair: how the pair is held.
constexpr std::uint8_t PairCountMask = 3;
constexpr int PairFormShift = 2;
enum PairForm : std::uint8_t {
  compactPair = 0,        // both plain, in `values`
  wideExactPair = 1,      // the easting not plain (nor then the northing): two values' bits
  wideEastingPair = 2,    // the easting plain, the northing not
  widePlainPair = 3,      // both plain, beyond 32 bits
};
inline PairForm pairForm(std::uint8_t entry, int pair) {
  return static_cast<PairForm>((entry >> (PairFormShift + 2 * pair)) & 3);
}
inline double heldNumber(std::uint64_t value, bool plain) {
  return plain ? static_cast<double>(value) / 100.0 : std::bit_cast<double>(value);
}

static_assert(HeldStretchRecords * PairsPerRecord <= UINT8_MAX, "a stretch counts pairs in bytes");

// Whether every pair in a box of compact pairs lies beyond the rough bounds as extractHeldLine
// finds each one: all are plain, so a box beyond them in easting puts each easting beyond them,
// and one beyond them in northing each northing, whatever the easting reads. An empty box (no
// pairs) may be beyond too: it has no pair to put the pen up.
inline bool boxBeyond(std::uint64_t minEasting, std::uint64_t maxEasting,
                      std::uint64_t minNorthing, std::uint64_t maxNorthing,
                      const RoughBounds& bounds) {
  return maxEasting < bounds.minEasting || minEasting > bounds.maxEasting ||
         maxNorthing < bounds.minNorthing || minNorthing > bounds.maxNorthing;
}
inline bool stretchBeyond(const HeldStretch& stretch, const RoughBounds& bounds) {
  return stretch.widePairs == 0 && boxBeyond(stretch.minEasting, stretch.maxEasting,
                                             stretch.minNorthing, stretch.maxNorthing, bounds);
}
// Whether a stretch's pairs are all compact and within the inner bounds.
inline bool stretchWithin(const HeldStretch& stretch, const RoughBounds& bounds) {
  return stretch.widePairs == 0 && stretch.minEasting >= bounds.innerMinEasting &&
         stretch.maxEasting <= bounds.innerMaxEasting &&
         stretch.minNorthing >= bounds.innerMinNorthing &&
         stretch.maxNorthing <= bounds.innerMaxNorthing;
}

}  // namespace

void extractLine(Converter& converter, long firstRecord, long recordCount,
                 const LineClass& lineClass, const RoughBounds& bounds) {
  MapProgress& map = converter.map;
  RunBuffer& run = converter.runBuffer;
  run.penDown = false;
  run.length = 0;
  // Records past the end of the file are blank and hold no pairs.
  const long lastRecord = std::min(firstRecord + recordCount - 1, converter.dlg.records);
  for (long r = firstRecord; r <= lastRecord; ++r) {
    map.currentRecord = r;
    const std::string_view record = recordAt(converter, converter.dlg, r, DlgFieldWidth);
    if (!extractRecordPairs(converter, lineClass, bounds, record)) return;
  }
  // The pen goes up at the line's end: its last run is written.
  endRun(converter, lineClass.colour);
}

void holdLine(Converter& converter, HeldDlgFile& held, long firstRecord, long recordCount,
              const LineClass& lineClass) {
  HeldLine line;
  line.coordinateFirst = firstRecord;
  line.coordinateLast = std::min(firstRecord + recordCount - 1, converter.dlg.records);
  line.lineClass = lineClass;
  line.firstRecordEntry = held.recordPairs.size();
  line.firstValue = held.values.size();
  line.firstWideValue = held.wideValues.size();
  line.firstStretch = held.stretches.size();
  // Room for the whole line at once, an entry per record and two values for each of its pairs,
  // written in one pass and cut to what was written at the end.
  const auto records =
      static_cast<std::size_t>(std::max(0L, line.coordinateLast - firstRecord + 1));
  held.recordPairs.resize(line.firstRecordEntry + records);
  held.values.resize(line.firstValue + records * 2 * PairsPerRecord);
  std::uint8_t* entryOut = held.recordPairs.data() + line.firstRecordEntry;
  std::uint32_t* valueOut = held.values.data() + line.firstValue;
  for (long first = firstRecord; first <= line.coordinateLast; first += HeldStretchRecords) {
    const long last = std::min(first + HeldStretchRecords - 1, line.coordinateLast);
    std::uint32_t minEasting = UINT32_MAX, maxEasting = 0, minNorthing = UINT32_MAX,
                  maxNorthing = 0;
    const std::uint32_t* const stretchValues = valueOut;
    int widePairs = 0;
    for (long r = first; r <= last; ++r) {
      const std::string_view record = recordAt(converter, converter.dlg, r, DlgFieldWidth);
      std::uint8_t entry = 0;
      int pairs = 0;
      for (; pairs < PairsPerRecord; ++pairs) {
        const int column = coordinateColumn(pairs);
        const char* const field = record.data() + (column - 1);
        // As readPair reads it: the pair is held in the form that decides its place in any box.
        // Nearly every pair is in the files' own form, a six-digit easting and a seven-digit
        // northing, which is read first.
        std::uint64_t hx = 0, hy = 0;
        const bool usual = readUsualPair(field, hx, hy);
        const bool xPlain = usual || (readHundredths(field, hx) && hx != 0);
        const bool yPlain = usual || (xPlain && readHundredths(field + CoordinateFieldWidth, hy));
        // Both in the usual form are below 10^9 hundredths.
        if (usual || (xPlain && yPlain && hx <= UINT32_MAX && hy <= UINT32_MAX)) {
          const auto x = static_cast<std::uint32_t>(hx), y = static_cast<std::uint32_t>(hy);
          valueOut[0] = x;
          valueOut[1] = y;
          valueOut += 2;
          minEasting = std::min(minEasting, x);
          maxEasting = std::max(maxEasting, x);
          minNorthing = std::min(minNorthing, y);
          maxNorthing = std::max(maxNorthing, y);
          continue;  // a compact pair: its form bits stay 0
        }
        if (xPlain && yPlain) {
          entry |= static_cast<std::uint8_t>(widePlainPair << (PairFormShift + 2 * pairs));
        } else {
          if (!xPlain) {
            const double x = coordinateField(record, column);
            if (x == 0) break;
            hx = std::bit_cast<std::uint64_t>(x);
          }
          hy = std::bit_cast<std::uint64_t>(
              coordinateField(record, column + CoordinateFieldWidth));
          entry |= static_cast<std::uint8_t>((xPlain ? wideEastingPair : wideExactPair)
                                             << (PairFormShift + 2 * pairs));
        }
        held.wideValues.push_back(hx);
        held.wideValues.push_back(hy);
        widePairs += 1;
      }
      *entryOut++ = static_cast<std::uint8_t>(entry | pairs);
    }
    HeldStretch stretch;
    stretch.minEasting = minEasting;
    stretch.maxEasting = maxEasting;
    stretch.minNorthing = minNorthing;
    stretch.maxNorthing = maxNorthing;
    stretch.compactPairs = static_cast<std::uint8_t>((valueOut - stretchValues) / 2);
    stretch.widePairs = static_cast<std::uint8_t>(widePairs);
    line.allCompact = line.allCompact && widePairs == 0;
    line.minEasting = std::min(line.minEasting, minEasting);
    line.maxEasting = std::max(line.maxEasting, maxEasting);
    line.minNorthing = std::min(line.minNorthing, minNorthing);
    line.maxNorthing = std::max(line.maxNorthing, maxNorthing);
    held.stretches.push_back(stretch);
  }
  held.values.resize(static_cast<std::size_t>(valueOut - held.values.data()));
  // The record number reading the line would leave.
  if (line.coordinateLast >= firstRecord) converter.map.currentRecord = line.coordinateLast;
  held.lines.push_back(std::move(line));
}

void extractHeldLine(Converter& converter, const HeldDlgFile& held, const HeldLine& line,
                     const RoughBounds& bounds) {
  // A line wholly beyond the rough bounds puts no point in the box: its pen never goes down.
  if (line.allCompact && boxBeyond(line.minEasting, line.maxEasting, line.minNorthing,
                                   line.maxNorthing, bounds))
    return;
  MapProgress& map = converter.map;
  RunBuffer& run = converter.runBuffer;
  const LineClass& lineClass = line.lineClass;
  run.penDown = false;
  run.length = 0;
  const std::uint8_t* entry = held.recordPairs.data() + line.firstRecordEntry;
  const std::uint32_t* value = held.values.data() + line.firstValue;
  const std::uint64_t* wide = held.wideValues.data() + line.firstWideValue;
  const HeldStretch* stretch = held.stretches.data() + line.firstStretch;
  for (long first = line.coordinateFirst; first <= line.coordinateLast;
       first += HeldStretchRecords, ++stretch) {
    const long last = std::min(first + HeldStretchRecords - 1, line.coordinateLast);
    if (stretchBeyond(*stretch, bounds)) {
      // Its first pair puts the pen up (the record it lies in is the one last read then); the
      // others leave it up.
      for (long r = first; r <= last && run.penDown; ++r)
        if ((entry[r - first] & PairCountMask) != 0) {
          map.currentRecord = r;
          endRun(converter, lineClass.colour);
        }
      map.currentRecord = last;
      entry += last - first + 1;
      value += 2 * stretch->compactPairs;
      continue;
    }
    if (stretchWithin(*stretch, bounds)) {
      // Every pair compact and well inside the box: each is placed exactly at once. The rough
      // tests only pass over points that the exact placing puts outside, so leaving them out
      // changes nothing.
      for (long r = first; r <= last; ++r, ++entry) {
        map.currentRecord = r;
        for (int pair = *entry & PairCountMask; pair > 0; --pair, value += 2)
          if (!takePair(converter, lineClass, heldNumber(value[0], true),
                        heldNumber(value[1], true)))
            return;
      }
      continue;
    }
    for (long r = first; r <= last; ++r, ++entry) {
      map.currentRecord = r;
      const int pairs = *entry & PairCountMask;
      for (int pair = 0; pair < pairs; ++pair) {
        const PairForm form = pairForm(*entry, pair);
        std::uint64_t hx = 0, hy = 0;
        if (form == compactPair) {
          hx = value[0], hy = value[1];
          value += 2;
        } else {
          hx = wide[0], hy = wide[1];
          wide += 2;
        }
        // The decisions of readPair, from what it read.
        const bool xPlain = form != wideExactPair;
        const bool yPlain = form == compactPair || form == widePlainPair;
        if (xPlain && eastingBeyondRoughBounds(bounds, hx)) {
          penUp(converter, lineClass.colour);
          continue;
        }
        if (yPlain && (beyondRoughBounds(bounds, hx, hy) ||
                       plainlyOutsideBox(converter.box, converter.frame, hx, hy))) {
          penUp(converter, lineClass.colour);
          continue;
        }
        if (!takePair(converter, lineClass, heldNumber(hx, xPlain), heldNumber(hy, yPlain)))
          return;
      }
    }
  }
  endRun(converter, lineClass.colour);
}
