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
constexpr long PairsPerRecord = 3;
constexpr long CodesPerRecord = 6;
constexpr long PumpInterval = 256;            // records between window refreshes
// The first columns of the control-point fields read: the longitude (record 13 only) and the
// easting; the northing follows the easting up to column 60.
constexpr std::size_t LongitudeColumn = 19;
constexpr std::size_t EastingColumn = 31;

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
// `firstColumn` to column 60, with a non-zero easting and northing; anything else is not a DLG
// file. The fields it does not read (label, latitude, record 11's longitude) may hold anything.
bool isControlPoint(std::string_view record, std::size_t firstColumn) {
  for (std::size_t i = firstColumn - 1; i < 60 && i < record.size(); ++i) {
    const char c = record[i];
    if (!(c == ' ' || c == '.' || c == '-' || c == '+' || (c >= '0' && c <= '9'))) return false;
  }
  return dlgFieldNumber(record, 31, 18) != 0 && dlgFieldNumber(record, 49, 12) != 0;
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

bool dlgFileCoversMap(Converter& converter) {
  UtmFrame& frame = converter.frame;
  const MapProgress& map = converter.map;
  // A file that is not in the DLG layout (a note beside the data) is passed over unread and
  // leaves the frame as it was.
  if (!isControlPoint(std::string(dlgRecord(converter, SouthWestRecord)), EastingColumn) ||
      !isControlPoint(std::string(dlgRecord(converter, NorthEastRecord)), LongitudeColumn))
    return false;
  // Its corners make it a DLG file: one without its category record was cut short.
  if (!recordWhole(converter.dlg, CategoryRecord)) reportFileEndsEarly(converter);
  converter.map.lastDlgFile = map.currentFile;
  const std::string_view northEast = dlgRecord(converter, NorthEastRecord);
  const float longitude = static_cast<float>(dlgFieldNumber(northEast, 19, 12));
  const float meridian = centralMeridianFor(longitude);
  if (!frame.zoneSet || meridian != frame.centralMeridian)
    setUpUtmFrame(frame, meridian, map.mapCentreLat, map.mapCentreLon);
  const std::string_view ne = northEast;
  const float dxNE = static_cast<float>(dlgFieldNumber(ne, 31, 18) - frame.centreEasting);
  const float dyNE = static_cast<float>(dlgFieldNumber(ne, 49, 12) - frame.centreNorthing);
  const std::string_view sw = dlgRecord(converter, SouthWestRecord);
  const float dxSW = static_cast<float>(dlgFieldNumber(sw, 31, 18) - frame.centreEasting);
  const float dySW = static_cast<float>(dlgFieldNumber(sw, 49, 12) - frame.centreNorthing);
  return cornersOverlap(converter.box, dxSW, dySW, dxNE, dyNE);
}

void readDlgFile(Converter& converter) {
  MapProgress& map = converter.map;
  map.runLabelCounter = 0;
  const std::string_view category = dlgRecord(converter, CategoryRecord);
  const long nodes = dlgFieldInteger(category, 31, 6);
  const long areas = dlgFieldInteger(category, 47, 6);
  const long lineCount = dlgFieldInteger(category, 63, 6);
  const std::string lineCountText = paddedNumberText(static_cast<float>(lineCount));
  converter.progress.head = "Searching file " + paddedFileName(map.currentFile);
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
  // The box and frame stay as they are for the whole file.
  const RoughBounds bounds = roughBoundsFor(converter.box, converter.frame);
  long sincePump = 0;
  int countShown = -1;  // the segment count's text, made again only when the count changes
  for (;;) {
    if (r >= n) {
      if (restart()) continue;
      break;
    }
    std::string record;
    do {
      record.assign(dlgRecord(converter, r));
      if (map.segmentCount != countShown) {
        countShown = map.segmentCount;
        converter.progress.tail = lineCountText +
                                  paddedNumberText(static_cast<float>(countShown)) + "map " +
                                  map.mapFileName;
      }
      showProgress(converter, std::string_view(record).substr(0, 6));
      if (++sincePump >= PumpInterval && !converter.platform.presenter.headless) {
        sincePump = 0;
        flushProgress(converter);
        pumpWindow(converter.platform);
      }
      ++r;
    } while (record[0] != 'L' && r <= n);
    // No line record left: the rest of the file holds nothing to read.
    if (record[0] != 'L') {
      if (restart()) continue;
      break;
    }
    if (!lineSeen && dlgFieldInteger(record, 2, 5) != 1 && restart()) continue;
    lineSeen = true;
    const long pairs = std::max(0L, dlgFieldInteger(record, 31, 18));
    const long codes = std::max(0L, dlgFieldInteger(record, 49, 6));
    const LineElementExtent extent = lineElementExtent(r, pairs, codes);
    if (!recordWhole(converter.dlg, extent.last)) reportFileEndsEarly(converter);
    LineClass lineClass;
    if (codes > 0)
      lineClass = classifyLine(converter.run.detailLevel,
                               dlgRecord(converter, extent.attributeRecord));
    if (!lineClass.keep) {
      r = extent.last + 1;
      continue;
    }
    extractLine(converter, extent.coordinateFirst, extent.coordinateRecords, lineClass, bounds);
    r = extent.last;
  }
  // A line record cut too short to count as a record: the file ends inside that line element.
  RecordReader& dlg = converter.dlg;
  if (dlg.fileSize > n * dlg.recordLength && recordAt(converter, dlg, n + 1, 1).front() == 'L')
    reportFileEndsEarly(converter);
  flushProgress(converter);
}

void scanDlgFiles(Converter& converter) {
  Platform& platform = converter.platform;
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
    readRecordsWhole(converter.dlg);
    readDlgFile(converter);
    printText(platform.display, "", true);
    moveTextCursor(platform.display, 2, 1);
    printText(platform.display, map.startTime + " " + timeOfDayText(platform), true);
    converter.segmentTable[static_cast<std::size_t>(map.segmentCount + 1)] =
        static_cast<std::int32_t>(map.linesWritten + 1);
    closeRecordReader(converter.dlg);
  }
}
