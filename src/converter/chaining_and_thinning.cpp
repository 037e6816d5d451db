#include "converter/chaining_and_thinning.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "converter/progress_line.h"
#include "converter/failure_report.h"
#include "converter/map_output.h"
#include "converter/record_io.h"
#include "map/number_text.h"
#include "platform/colours.h"

namespace {

// The count passes through a 32-bit float, which is exact up to 16777216.
std::string padded(long value) { return paddedNumberText(static_cast<float>(value)); }

// What padded(value) gives, put at `out` without making a string; returns the end. A count is a
// whole float, so below 1E7 its text is its digits.
char* putPadded(char* out, long value) {
  const float number = static_cast<float>(value);
  if (!(std::fabs(number) < 1e7f)) {
    const std::string text = paddedNumberText(number);
    return std::copy(text.begin(), text.end(), out);
  }
  const long whole = static_cast<long>(number);
  *out++ = whole < 0 ? '-' : ' ';
  out = std::to_chars(out, out + 8, whole < 0 ? -whole : whole).ptr;
  *out++ = ' ';
  return out;
}

// X in columns 1-4 and Y in columns 6-9 of a point line, as a screen point.
void pointOnScreen(const Converter& converter, std::string_view line, float& x, float& y) {
  x = static_cast<float>(leadingNumber(line)) * converter.box.screenXScale;
  y = static_cast<float>(leadingNumber(line.substr(5)));
}

// Both ends are inclusive; a backward copy runs from the higher record down to the lower one and
// ignores firstPoint.
struct ChainCopy {
  long from = 0;
  long to = 0;
  bool backward = false;
  long firstPoint = 0;  // records from here on are points
};

}  // namespace

int thinningStepFor(long datRecords, int chainCount) {
  // Two records per Chain are set aside for its start line and the line after it, which thinning
  // does not reduce.
  const long room = PointBudget - 2L * chainCount;
  if (room <= 0) return 0;
  // With 10000 records and 100 Chains the room is 2792, and 10000 / 2792 = 3 in whole numbers, so
  // the step is 4. Fewer records than room give step 1, which keeps every point.
  return static_cast<int>(datRecords / room + 1);
}

bool chainKept(long points, int step) {
  const float value = static_cast<float>(points) / static_cast<float>(step) + 1.0f;
  // In effect a Chain needs at least half a step of points: with step 4, two points give 1.5,
  // rounded to 2 and kept, while one gives 1.25, rounded to 1 and dropped.
  return std::nearbyint(value) > 1.0f;
}

namespace {

std::uint32_t pointKey(MapPixel point) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.x)) << 16 |
         static_cast<std::uint16_t>(point.y);
}

// The marks of used Segments go into the bytes of "temp" held in memory, and into the file all
// at once when chaining ends, also when a failure ends it: one write instead of one per Segment.
// As marks written through a mapping of the file would, they reach it without a report.
struct HeldMarks {
  int fd = -1;
  std::string* bytes = nullptr;
  std::size_t from = SIZE_MAX, to = 0;  // the bytes changed
  HeldMarks() = default;
  HeldMarks(const HeldMarks&) = delete;
  HeldMarks& operator=(const HeldMarks&) = delete;
  ~HeldMarks() { writeOut(); }
  void mark(long record) {
    const auto at = static_cast<std::size_t>(record - 1) * FixedRecordLength;
    if (record < 1 || at + UsedMarkerRecord.size() > bytes->size()) return;
    std::copy(UsedMarkerRecord.begin(), UsedMarkerRecord.end(), bytes->data() + at);
    from = std::min(from, at);
    to = std::max(to, at + UsedMarkerRecord.size());
  }
  void writeOut() {
    while (from < to) {
      const ssize_t n = pwrite(fd, bytes->data() + from, to - from, static_cast<off_t>(from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      from += static_cast<std::size_t>(n);
    }
    from = SIZE_MAX;
    to = 0;
  }
};

}  // namespace

std::vector<SegmentEnd> segmentEndIndex(const Converter& converter) {
  const auto table = [&](int s) {
    return static_cast<std::size_t>(converter.segmentTable[static_cast<std::size_t>(s)]);
  };
  std::vector<SegmentEnd> index;
  index.reserve(2 * static_cast<std::size_t>(converter.map.segmentCount));
  for (int s = 1; s <= converter.map.segmentCount; ++s) {
    index.push_back({pointKey(converter.tempPoints[table(s) + 2]), s, false});
    index.push_back({pointKey(converter.tempPoints[table(s + 1) - 1]), s, true});
  }
  // In the order of the entries' comparison, as one number each (a Segment number is below 2^31).
  const auto key = [](const SegmentEnd& end) {
    return std::uint64_t{end.point} << 32 | static_cast<std::uint64_t>(end.segment) << 1 |
           static_cast<std::uint64_t>(end.last);
  };
  std::sort(index.begin(), index.end(),
            [&](const SegmentEnd& a, const SegmentEnd& b) { return key(a) < key(b); });
  return index;
}

Continuation findContinuation(const Converter& converter, const std::vector<SegmentEnd>& index,
                              int start, int colour, MapPixel end) {
  const std::uint32_t key = pointKey(end);
  // The first entry of this point after the starting Segment, in Segment order.
  auto at = std::lower_bound(index.begin(), index.end(), SegmentEnd{key, start + 1, false});
  for (; at != index.end() && at->point == key; ++at) {
    const SegmentEnds& ends = converter.segments[static_cast<std::size_t>(at->segment)];
    if (ends.used || ends.colour != colour) continue;
    return {at->segment, at->last};
  }
  return {};
}

void chainSegments(Converter& converter) {
  Platform& platform = converter.platform;
  Display& display = platform.display;
  MapProgress& map = converter.map;
  if (map.segmentCount > ChainingTableSize) {
    reportError(platform, IndexErrorNumber);
    return;
  }
  RecordReader temp;
  if (!openRecordReader(converter, temp, WorkFileName, FixedRecordLength, RecordHold::blocks))
    return;
  // Read where the extraction left its bytes; the file itself only when it is not as written.
  HeldMarks marks;
  if ((fcntl(temp.file.fd, F_GETFL) & O_ACCMODE) == O_RDWR &&
      readRecordsFrom(temp, converter.tempBytes)) {
    marks.fd = temp.file.fd;
    marks.bytes = &converter.tempBytes;
  } else {
    closeRecordReader(temp);
    if (!openRecordReader(converter, temp, WorkFileName, FixedRecordLength,
                          RecordHold::mappedForUpdate))
      return;
  }
  RecordWriter dat;
  if (!openRecordWriter(converter, dat, map.datName, WriteMode::safeReplace, &converter.datBytes))
    return;
  moveTextCursor(display, 1, 1);
  printText(display, std::string(40, ' '), false);
  moveTextCursor(display, 1, 1);
  printText(display, "Chaining segments ", false);

  const auto table = [&](int s) { return static_cast<long>(converter.segmentTable[static_cast<std::size_t>(s)]); };
  const auto markUsed = [&](int s) {
    converter.segments[static_cast<std::size_t>(s)].used = true;
    if (marks.bytes)
      marks.mark(table(s));
    else
      rewriteRecord(converter, temp, table(s), UsedMarkerRecord);
  };
  const std::vector<SegmentEnd> index = segmentEndIndex(converter);
  for (long r = 1; r <= MapHeaderLines; ++r)
    appendRecord(converter, dat, recordAt(converter, temp, r, FixedLineLength));

  int start = 1;
  int colour = converter.segments[1].colour;
  ChainCopy copy{table(1), table(2) - 1, false, table(1) + 2};
  map.chainCount = 1;
  bool penUp = true;
  // The Chain's screen points still to be drawn, after the last one drawn (at a Chain's start
  // none: its first point is plotted). They go to the screen as one polyline, before anything
  // else may draw or fail.
  std::vector<float> xy;
  const auto drawHeldPoints = [&] {
    if (penUp && xy.size() >= 2) {
      plotPoint(display, xy[0], xy[1], White);
      penUp = false;
    }
    drawPolyline(display, xy.data(), static_cast<int>(xy.size() / 2), White);
    if (xy.size() > 2) xy.erase(xy.begin(), xy.end() - 2);
  };
  for (;;) {
    moveTextCursor(display, 1, 19);
    std::array<char, 64> progress;
    char* text = progress.data();
    for (const long count : {long{start}, long{map.segmentCount}, dat.records, map.linesWritten})
      text = putPadded(text, count);
    printText(display, std::string_view(progress.data(), text), false);
    if (penUp) xy.clear();
    const long step = copy.backward ? -1 : 1;
    // Forward, the records go over in one piece as they lie in "temp" (each a line the
    // extraction wrote and its CR LF); backward, one by one.
    const long length = FixedRecordLength;
    const bool inOnePiece = !copy.backward && temp.mapped && copy.from >= 1 &&
                            copy.to >= copy.from && copy.to * length <= temp.fileSize;
    if (inOnePiece)
      appendRecordBytes(converter, dat,
                        std::string_view(temp.mapped + (copy.from - 1) * length,
                                         static_cast<std::size_t>((copy.to - copy.from + 1) * length)),
                        copy.to - copy.from + 1);
    const float scale = converter.box.screenXScale;
    if (inOnePiece) {
      const long first = std::max(copy.from, copy.firstPoint);
      if (first <= copy.to) {
        const std::size_t at = xy.size();
        xy.resize(at + 2 * static_cast<std::size_t>(copy.to - first + 1));
        float* out = xy.data() + at;
        const MapPixel* point = converter.tempPoints.data() + first;
        for (long r = first; r <= copy.to; ++r, ++point) {
          *out++ = static_cast<float>(point->x) * scale;
          *out++ = static_cast<float>(point->y);
        }
      }
    } else {
      for (long r = copy.from; copy.backward ? r >= copy.to : r <= copy.to; r += step) {
        // A record read from the file, or one that sends a block to the file, may end the run:
        // what came before it is drawn first.
        if (!temp.mapped || sendsBlock(dat, FixedRecordLength)) drawHeldPoints();
        appendRecord(converter, dat, recordAt(converter, temp, r, FixedLineLength));
        if (r < copy.firstPoint && !copy.backward) continue;
        const MapPixel point = converter.tempPoints[static_cast<std::size_t>(r)];
        xy.push_back(static_cast<float>(point.x) * scale);
        xy.push_back(static_cast<float>(point.y));
      }
    }
    drawHeldPoints();
    // The last record copied is the Chain's end point.
    const MapPixel end = converter.tempPoints[static_cast<std::size_t>(copy.to)];
    const Continuation next = findContinuation(converter, index, start, colour, end);
    if (next.segment != 0) {
      markUsed(next.segment);
      const long first = table(next.segment) + 2, last = table(next.segment + 1) - 1;
      copy = next.reversed ? ChainCopy{last - 1, first, true, 0}
                           : ChainCopy{first + 1, last, false, first + 1};
      continue;
    }
    int s = start + 1;
    while (s <= map.segmentCount && converter.segments[static_cast<std::size_t>(s)].used) ++s;
    if (s > map.segmentCount) break;
    markUsed(s);
    appendRecord(converter, dat, FixedFeatureStartLine);
    colour = converter.segments[static_cast<std::size_t>(s)].colour;
    copy = ChainCopy{table(s) + 1, table(s + 1) - 1, false, table(s) + 2};
    map.chainCount += 1;
    start = s;
    penUp = true;
  }
  map.datRecords = dat.records;
  marks.writeOut();
  closeRecordReader(temp);
  // The EndMarker makes the ".dat" file a complete map file of full detail.
  appendRecord(converter, dat, FixedEndMarkerLine);
  closeRecordWriter(converter, dat);
}

long thinToMap(Converter& converter, long datRecords, int step) {
  Display& display = converter.platform.display;
  MapProgress& map = converter.map;
  RecordReader dat;
  if (!openRecordReader(converter, dat, map.datName, FixedRecordLength, RecordHold::blocks))
    return 0;
  // Read where chaining left its bytes; the file itself only when it is not as written.
  if (!readRecordsFrom(dat, converter.datBytes)) {
    closeRecordReader(dat);
    if (!openRecordReader(converter, dat, map.datName, FixedRecordLength)) return 0;
  }
  RecordWriter out;
  if (!openRecordWriter(converter, out, map.mapFileName)) return 0;
  for (long r = 1; r <= MapHeaderLines; ++r)
    appendRecord(converter, out, recordAt(converter, dat, r, FixedLineLength));
  const long n = datRecords;
  // A view of record r, read before the next record is asked for.
  const auto line = [&](long r) { return recordAt(converter, dat, r, FixedLineLength); };
  // The first record from r on (n + 1 if none) that is a Feature Start or, with `orEnd`, the
  // EndMarker. Records that lie in memory are compared where they lie, 8 bytes and one.
  static_assert(FixedFeatureStartLine.size() == FixedLineLength &&
                FixedEndMarkerLine.size() == FixedLineLength && FixedLineLength == 9);
  const long inMemory = dat.mapped && dat.recordLength >= FixedLineLength &&
                                dat.fileSize >= FixedLineLength
                            ? (dat.fileSize - FixedLineLength) / dat.recordLength + 1
                            : 0;
  const auto nextBreak = [&](long r, bool orEnd) {
    std::uint64_t startHead = 0, endHead = 0;
    std::memcpy(&startHead, FixedFeatureStartLine.data(), sizeof startHead);
    std::memcpy(&endHead, FixedEndMarkerLine.data(), sizeof endHead);
    for (; r <= n && r <= inMemory; ++r) {
      const char* text = dat.mapped + (r - 1) * dat.recordLength;
      std::uint64_t head = 0;
      std::memcpy(&head, text, sizeof head);
      if (head == startHead && text[8] == FixedFeatureStartLine[8]) return r;
      if (orEnd && head == endHead && text[8] == FixedEndMarkerLine[8]) return r;
    }
    for (; r <= n; ++r) {
      const std::string_view text = line(r);
      if (text == FixedFeatureStartLine || (orEnd && text == FixedEndMarkerLine)) return r;
    }
    return r;
  };
  long r = nextBreak(MapHeaderLines + 1, false);
  while (r <= n) {
    const long f = r + 1;
    const long p = nextBreak(f + 1, true);
    const long l = p - 1;
    if (l > f && chainKept(l - f, step)) {
      appendRecord(converter, out, FixedFeatureStartLine);
      appendRecord(converter, out, line(f));
      const auto writePoint = [&](long k) {
        const std::string_view text = line(k);
        appendRecord(converter, out, text);
        float x = 0, y = 0;
        pointOnScreen(converter, text, x, y);
        plotPoint(display, x, y, Red);
      };
      for (long k = f + 1; k < l; k += step) writePoint(k);
      writePoint(l);
    }
    r = nextBreak(p, false);
  }
  appendRecord(converter, out, FixedEndMarkerLine);
  const long written = out.records;
  closeRecordReader(dat);
  closeRecordWriter(converter, out);
  return written;
}

void reportTooManyChains(Converter& converter) {
  Display& display = converter.platform.display;
  printText(display, "WE HAVE A PROBLEM!", true);
  printText(display, "THERE ARE MORE LINE SEGEMENTS " + padded(converter.map.segmentCount), true);
  printText(display, "THAN ALLOWABLE POINTS " + padded(HostPointLimit) + " (4 pts/segement)", true);
  printText(display, "SUGGEST USING PRUNO TO THIN OUT OR REDO WITH", true);
  printText(display, "WITH A SMALLER MAP RADIUS ---  REGRETS", true);
  converter.failureLine = "more line segments than the point budget allows: " +
                          converter.map.mapFileName;
  endProgram(converter, 1);
}

void finishMap(Converter& converter) {
  Display& display = converter.platform.display;
  MapProgress& map = converter.map;
  flushProgress(converter);
  closeRecordReader(converter.dlg);
  // The writer replaces the file only on closing, so chaining could not read the new "temp" before
  // this.
  closeRecordWriter(converter, converter.temp);
  // The line count starts at the header's length, so equality means that no Segment line was
  // written.
  if (map.linesWritten == MapHeaderLines) reportNoData(converter);
  chainSegments(converter);
  printText(display, "", true);
  if (converter.run.mapCount == 1) {
    printText(display,
              "Reduction from " + padded(map.linesWritten) + " to " + padded(map.datRecords) +
                  " points",
              true);
    printText(display,
              "Reduction from " + padded(map.segmentCount) + " to " + padded(map.chainCount) +
                  " line segments",
              true);
  }
  // Checked before the division: 1496 Chains or more leave no room at all.
  map.thinningStep = thinningStepFor(map.datRecords, map.chainCount);
  // A step of 0 must not reach thinToMap, whose point loop would never advance.
  if (map.thinningStep < 1) reportTooManyChains(converter);
  const long mapRecords = thinToMap(converter, map.datRecords + 1, map.thinningStep);
  if (converter.run.mapCount == 1 && !converter.run.answered) showThinnedMap(converter, map.mapFileName, mapRecords);
}
