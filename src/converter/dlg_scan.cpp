#include "converter/dlg_scan.h"

#include <algorithm>
#include <cmath>

#include "converter/dlg_fields.h"
#include "converter/extraction.h"
#include "converter/failure_report.h"
#include "converter/progress_line.h"
#include "converter/record_io.h"
#include "converter/utm.h"
#include "map/number_text.h"

namespace {

constexpr long SouthWestRecord = 11;
constexpr long NorthEastRecord = 13;
constexpr long CategoryRecord = 15;
constexpr long FirstElementRecord = 16;
constexpr long PairsPerRecord = DlgLayout::PairsPerCoordinateRecord;
constexpr long CodesPerRecord = DlgLayout::CodePairsPerAttributeRecord;
constexpr long PumpInterval = 256;            // records between window refreshes

std::string_view dlgRecord(Converter& converter, long number) {
  converter.map.currentRecord = number;
  return recordAt(converter, converter.dlg, number, DlgFieldWidth);
}

std::string paddedFileName(const std::string& name) {
  std::string text = name;
  if (text.size() < 12) text.resize(12, ' ');
  return text;
}

// A control-point record holds plain numbers in the fields the converter reads, from
// `first`'s first column to the northing's last, with a non-zero easting and northing; anything
// else is not a DLG file. The fields it does not read (label, latitude, record 11's longitude)
// may hold anything.
bool isControlPoint(std::string_view record, const DlgField& first) {
  const auto end = static_cast<std::size_t>(DlgLayout::ControlNorthing.lastColumn());
  for (std::size_t i = static_cast<std::size_t>(first.firstColumn - 1);
       i < end && i < record.size(); ++i) {
    const char c = record[i];
    if (!(c == ' ' || c == '.' || c == '-' || c == '+' || (c >= '0' && c <= '9'))) return false;
  }
  return dlgFieldNumber(record, DlgLayout::ControlEasting) != 0 &&
         dlgFieldNumber(record, DlgLayout::ControlNorthing) != 0;
}

}  // namespace

LineElementExtent lineElementExtent(long first, long pairs, long codes) {
  LineElementExtent extent;
  extent.coordinateFirst = first;
  extent.coordinateRecords = (std::max(0L, pairs) + PairsPerRecord - 1) / PairsPerRecord;
  if (codes > 0) {
    extent.attributeRecord = first + extent.coordinateRecords;
    extent.last = extent.attributeRecord + (codes > CodesPerRecord ? 1 : 0);
  } else {
    extent.last = first + extent.coordinateRecords - 1;
  }
  return extent;
}

bool cornersOverlap(const MapBox& box, float dxSW, float dySW, float dxNE, float dyNE) {
  return !(dxSW > box.halfWidthMetres || dxNE < -box.halfWidthMetres ||
           dyNE < -box.halfHeightMetres || dySW > box.halfHeightMetres);
}

namespace {

// The corner test on the south-west and north-east records of a file in the DLG layout.
bool cornersCoverMap(Converter& converter, std::string_view southWest, std::string_view northEast) {
  UtmFrame& frame = converter.frame;
  const MapProgress& map = converter.map;
  converter.map.lastDlgFile = map.currentFile;
  const float longitude =
      static_cast<float>(dlgFieldNumber(northEast, DlgLayout::ControlLongitude));
  const float meridian = centralMeridianFor(longitude);
  if (!frame.zoneSet || meridian != frame.centralMeridian)
    setUpUtmFrame(frame, meridian, map.mapCentreLat, map.mapCentreLon);
  using namespace DlgLayout;
  const float dxNE = static_cast<float>(dlgFieldNumber(northEast, ControlEasting) -
                                        frame.centreEasting);
  const float dyNE = static_cast<float>(dlgFieldNumber(northEast, ControlNorthing) -
                                        frame.centreNorthing);
  const float dxSW = static_cast<float>(dlgFieldNumber(southWest, ControlEasting) -
                                        frame.centreEasting);
  const float dySW = static_cast<float>(dlgFieldNumber(southWest, ControlNorthing) -
                                        frame.centreNorthing);
  return cornersOverlap(converter.box, dxSW, dySW, dxNE, dyNE);
}

// Whether the open file is in the DLG layout; one whose corners make it a DLG file but that has
// no whole category record was cut short, which ends the run.
bool dlgLayout(Converter& converter) {
  // A file that is not in the DLG layout (a note beside the data) is passed over unread and
  // leaves the frame as it was.
  if (!isControlPoint(std::string(dlgRecord(converter, SouthWestRecord)),
                      DlgLayout::ControlEasting) ||
      !isControlPoint(std::string(dlgRecord(converter, NorthEastRecord)),
                      DlgLayout::ControlLongitude))
    return false;
  if (!recordWhole(converter.dlg, CategoryRecord)) reportFileEndsEarly(converter);
  return true;
}

// The walk over the records of the open DLG file, from its category record to its end. It tells
// `walker` of each record examined (shown(record)), of each kept line (keptLine(extent, class),
// with the records of its coordinates) and of the file ending early (endsEarly(): false stops the
// walk there).
template <typename Walker>
void walkDlgFile(Converter& converter, Walker& walker) {
  const std::string_view category = dlgRecord(converter, CategoryRecord);
  const long nodes = dlgFieldInteger(category, DlgLayout::CategoryNodes);
  const long areas = dlgFieldInteger(category, DlgLayout::CategoryAreas);
  walker.lineCount(dlgFieldInteger(category, DlgLayout::CategoryLines));
  const long n = converter.dlg.records;
  const long estimate = std::lround(15.0 + 2.0 * static_cast<double>(nodes + areas));
  // The start estimate counts two records per node and area element. When it overshoots (the
  // first line found is not line 1, or no line is found at all), the file is looked at again
  // from its first element record, so that no line is passed over unread.
  long r = estimate;
  bool restarted = estimate <= FirstElementRecord;
  bool lineSeen = false;
  const auto restart = [&] {
    if (restarted || lineSeen) return false;
    restarted = true;
    r = FirstElementRecord;
    return true;
  };
  for (;;) {
    if (r >= n) {
      if (restart()) continue;
      break;
    }
    std::string record;
    do {
      record.assign(dlgRecord(converter, r));
      walker.shown(std::string_view(record).substr(0, DlgLayout::ElementStart.width));
      ++r;
    } while (record[0] != 'L' && r <= n);
    // No line record left: the rest of the file holds nothing to read.
    if (record[0] != 'L') {
      if (restart()) continue;
      break;
    }
    if (!lineSeen && dlgFieldInteger(record, DlgLayout::LineId) != 1 && restart()) continue;
    lineSeen = true;
    const long pairs = std::max(0L, dlgFieldInteger(record, DlgLayout::LinePairs));
    const long codes = std::max(0L, dlgFieldInteger(record, DlgLayout::LineCodes));
    const LineElementExtent extent = lineElementExtent(r, pairs, codes);
    if (!recordWhole(converter.dlg, extent.last) && !walker.endsEarly()) return;
    LineClass lineClass;
    if (codes > 0)
      lineClass = classifyLine(converter.run.detailLevel,
                               dlgRecord(converter, extent.attributeRecord));
    if (!lineClass.keep) {
      r = extent.last + 1;
      continue;
    }
    walker.keptLine(extent, lineClass);
    r = extent.last;
  }
  // A line record cut too short to count as a record: the file ends inside that line element.
  RecordReader& dlg = converter.dlg;
  if (dlg.fileSize > n * dlg.recordLength && recordAt(converter, dlg, n + 1, 1).front() == 'L')
    walker.endsEarly();
}

// Shows a record's start on the progress line, after the file's line count and the segment
// count; `countShown` is the count of the tail shown last (-1 at the start of the file), the tail
// made again only when the count changes.
void showRecordStart(Converter& converter, long lineCount, std::string_view recordStart,
                     int& countShown) {
  const MapProgress& map = converter.map;
  if (map.segmentCount != countShown) {
    countShown = map.segmentCount;
    converter.progress.tail = paddedNumberText(static_cast<float>(lineCount)) +
                              paddedNumberText(static_cast<float>(countShown)) + "map " +
                              map.mapFileName;
  }
  showProgress(converter, recordStart);
}

// Every PumpInterval calls, the progress line shown and the window's events handled, when
// someone watches.
void pumpNowAndThen(Converter& converter, long& sincePump) {
  if (++sincePump >= PumpInterval && someoneWatches(converter.platform)) {
    sincePump = 0;
    flushProgress(converter);
    pumpWindow(converter.platform);
  }
}

// Reading for the current map: the progress line follows the records, kept lines are extracted.
struct MapWalker {
  Converter& converter;
  RoughBounds bounds;  // the box and frame stay as they are for the whole file
  long lines = 0;
  long sincePump = 0;
  int countShown = -1;
  void lineCount(long count) { lines = count; }
  void shown(std::string_view recordStart) {
    showRecordStart(converter, lines, recordStart, countShown);
    pumpNowAndThen(converter, sincePump);
  }
  bool endsEarly() {
    reportFileEndsEarly(converter);
    return false;
  }
  void keptLine(const LineElementExtent& extent, const LineClass& lineClass) {
    extractLine(converter, extent.coordinateFirst, extent.coordinateRecords, lineClass, bounds);
  }
};

// Reading once for a grid: every kept line is held, and what the walk shows and where it ends.
struct HoldingWalker {
  Converter& converter;
  HeldDlgFile& held;
  void lineCount(long count) { held.lineCount = count; }
  void shown(std::string_view recordStart) {
    std::copy_n(recordStart.begin(), std::min(recordStart.size(), held.lastShown.size()),
                held.lastShown.begin());
    held.shownAfterLastLine = true;
  }
  bool endsEarly() {
    held.endsEarly = true;
    return false;
  }
  void keptLine(const LineElementExtent& extent, const LineClass& lineClass) {
    holdLine(converter, held, extent.coordinateFirst, extent.coordinateRecords, lineClass);
    // The line record is the record shown last before it.
    held.lines.back().lineRecord = held.lastShown;
    held.shownAfterLastLine = false;
  }
};

// After a file is read: the times, the end of its Segments in the table, the file closed.
void endDlgFile(Converter& converter) {
  Platform& platform = converter.platform;
  const MapProgress& map = converter.map;
  printText(platform.display, "", true);
  moveTextCursor(platform.display, 2, 1);
  printText(platform.display, map.startTime + " " + timeOfDayText(platform), true);
  converter.segmentTable[static_cast<std::size_t>(map.segmentCount + 1)] =
      static_cast<std::int32_t>(map.linesWritten + 1);
  closeRecordReader(converter.dlg);
}

// Shows a record of a held file on the progress line, as the walk showed it.
void showHeldRecord(Converter& converter, const HeldDlgFile& held,
                    const std::array<char, 6>& recordStart, int& countShown) {
  showRecordStart(converter, held.lineCount,
                  std::string_view(recordStart.data(), recordStart.size()), countShown);
}

// Reads a held file for the current map: the progress line, the Segments, the drawing and the
// counters as reading the file itself gives them.
void readHeldDlgFile(Converter& converter, const HeldDlgFile& held) {
  MapProgress& map = converter.map;
  map.runLabelCounter = 0;
  converter.progress.head = "Searching file " + paddedFileName(map.currentFile);
  const RoughBounds bounds = roughBoundsFor(converter.box, converter.frame);
  long sincePump = 0;
  int countShown = -1;
  for (const HeldLine& line : held.lines) {
    showHeldRecord(converter, held, line.lineRecord, countShown);
    extractHeldLine(converter, held, line, bounds);
    pumpNowAndThen(converter, sincePump);
  }
  if (held.shownAfterLastLine) showHeldRecord(converter, held, held.lastShown, countShown);
  map.currentRecord = held.lastRecord;
  if (held.endsEarly) reportFileEndsEarly(converter);
  flushProgress(converter);
}

// Looks at and reads the DLG files for the current map of a grid, each file's records read
// once for the whole grid.
void scanHeldDlgFiles(Converter& converter) {
  MapProgress& map = converter.map;
  const std::vector<std::string>& files = converter.run.dlgFiles;
  converter.heldFiles.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    const std::string dosName = converter.run.dlgPath + "\\" + name;
    HeldDlgFile& held = converter.heldFiles[i];
    map.currentFile = name;
    map.currentRecord = 0;
    bool open = false;
    if (!held.looked) {
      if (!openRecordReader(converter, converter.dlg, dosName, converter.run.recordLength,
                            RecordHold::blocks))
        continue;
      open = true;
      held.dlgLayout = dlgLayout(converter);
      held.looked = true;
      held.cornerRecord = map.currentRecord;
      if (held.dlgLayout) {
        held.southWest = dlgRecord(converter, SouthWestRecord);
        held.northEast = dlgRecord(converter, NorthEastRecord);
      }
    } else {
      noteActiveFile(converter, dosName, false);
    }
    map.currentRecord = held.cornerRecord;
    const bool covers = held.dlgLayout && cornersCoverMap(converter, held.southWest, held.northEast);
    map.currentRecord = held.dlgLayout ? SouthWestRecord : held.cornerRecord;
    if (!covers) {
      if (open) closeRecordReader(converter.dlg);
      continue;
    }
    if (!held.read) {
      if (!open && !openRecordReader(converter, converter.dlg, dosName,
                                     converter.run.recordLength, RecordHold::blocks))
        continue;
      readRecordsWhole(converter, converter.dlg);
    }
    if (held.read) {
      readHeldDlgFile(converter, held);
    } else if (converter.dlg.mapped) {
      // Room for every record's three pairs: no copying as the lines come in (untouched room
      // costs no memory).
      held.values.reserve(static_cast<std::size_t>(converter.dlg.records) * 2 * PairsPerRecord);
      held.recordPairs.reserve(static_cast<std::size_t>(converter.dlg.records));
      // A line's stretches take its coordinate records HeldStretchRecords at a time (the last
      // fewer), and it has a line record too.
      held.stretches.reserve(static_cast<std::size_t>(converter.dlg.records) / 2 + 1);
      HoldingWalker walker{converter, held};
      walkDlgFile(converter, walker);
      held.lastRecord = map.currentRecord;
      held.read = true;
      readHeldDlgFile(converter, held);
    } else {
      // Not held in memory (too large, or a read failed): read for this map alone, where any
      // fault shows as it would.
      readDlgFile(converter);
    }
    endDlgFile(converter);
  }
}

}  // namespace

bool dlgFileCoversMap(Converter& converter) {
  if (!dlgLayout(converter)) return false;
  const std::string northEast(dlgRecord(converter, NorthEastRecord));
  const std::string southWest(dlgRecord(converter, SouthWestRecord));
  return cornersCoverMap(converter, southWest, northEast);
}

void readDlgFile(Converter& converter) {
  MapProgress& map = converter.map;
  map.runLabelCounter = 0;
  converter.progress.head = "Searching file " + paddedFileName(map.currentFile);
  MapWalker walker{converter, roughBoundsFor(converter.box, converter.frame)};
  walkDlgFile(converter, walker);
  flushProgress(converter);
}

void scanDlgFiles(Converter& converter) {
  if (converter.run.mapCount > 1 && converter.run.holdDlgFiles) {
    scanHeldDlgFiles(converter);
    return;
  }
  MapProgress& map = converter.map;
  for (const std::string& name : converter.run.dlgFiles) {
    map.currentFile = name;
    map.currentRecord = 0;
    if (!openRecordReader(converter, converter.dlg, converter.run.dlgPath + "\\" + name,
                          converter.run.recordLength, RecordHold::blocks))
      continue;
    if (!dlgFileCoversMap(converter)) {
      closeRecordReader(converter.dlg);
      continue;
    }
    readRecordsWhole(converter, converter.dlg);
    readDlgFile(converter);
    endDlgFile(converter);
  }
}
