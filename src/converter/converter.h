#pragma once
// VORLANE's one context: the answers of the run, the map box, the UTM frame, the counters of the
// map being made, the segment tables and the run buffer. Everything lives here so that tests can
// make as many converters as they like.
//
// Units where they meet:
//   degrees      latitude north-positive; longitude east-positive inside the converter (76.6 W is
//                -76.6); only the map files carry west-positive longitudes.
//   metres       UTM easting/northing of the DLG files, and the true east/north offsets from the
//                map centre after turning by the grid convergence.
//   map pixels   X right (east) and Y down (south) from the map's north-west corner;
//                1 / pixelsPerDegree of a degree on both axes; the box is 350 pixels high.
//   screen       the 640 x 350 graphics page; a map point (X, Y) is drawn at
//                (X * screenXScale, Y), so the box's width fills the page.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/map_grid.h"
#include "converter/utm.h"
#include "map/fixed_width_lines.h"
#include "map/map_document.h"
#include "platform/platform.h"

constexpr int MaxDlgFiles = 92;          // what one listing screen holds
constexpr int MaxRunPoints = 1200;       // points of one inside run of a line
constexpr int SegmentTableSize = 4096;   // entries of the SegmentTable
constexpr int MaxSegments = SegmentTableSize - 1;  // the entry after the last must exist
constexpr int ChainingTableSize = 3000;  // Segments the chaining can take
constexpr int PointBudget = HostPointLimit - MapHeaderLines;  // 2992
constexpr int CdRecordLength = 82;       // 80 characters + CR LF
constexpr int FtpRecordLength = 80;      // unblocked
constexpr int DlgFieldWidth = 80;
constexpr int MinimumDetailLevel = 209;
constexpr int MaximumDetailLevel = 211;

// Error numbers of the converter's own arithmetic and tables.
constexpr int OverflowErrorNumber = 6;
constexpr int IndexErrorNumber = 9;
constexpr int DivisionByZeroErrorNumber = 11;
constexpr int RecordNumberErrorNumber = 63;

inline constexpr const char* DefaultDlgPath = "c:\\dlg";
inline constexpr const char* WorkFileName = "temp";
// Written over the marker record of a Segment in "temp" when chaining has used it.
inline constexpr std::string_view UsedMarkerRecord = "X       X\r\n";

struct ConverterRun {
  std::string dlgPath = DefaultDlgPath;
  int recordLength = CdRecordLength;
  std::string resultName;
  float enteredCentreLat = 0;
  float enteredCentreLon = 0;  // east-positive: the typed longitude is taken as west
  float entryRadius = 0;       // nautical miles
  int detailPrefix = 0;        // +1 "+", -1 "-", else 0
  float mapRadius = 0;         // entryRadius x 1.05
  int detailLevel = MaximumDetailLevel;
  std::vector<std::string> dlgFiles;
  int mapCount = 1;
  bool answered = false;       // answers given beforehand: no questions and no pauses
  bool holdDlgFiles = true;    // a grid reads each DLG file once for all its maps
};

// The counters and names of the map being made.
struct MapProgress {
  int mapIndex = 0;                // 1-based; 0 before the first map
  std::string mapName;
  std::string datName;             // file names as the file layer takes them
  std::string mapFileName;
  float mapCentreLat = 0;
  float mapCentreLon = 0;
  std::string startTime;
  long linesWritten = MapHeaderLines;
  int segmentCount = 0;
  int runLabelCounter = 0;
  int chainCount = 0;
  long datRecords = 0;
  int thinningStep = 1;
  std::string currentFile;         // DLG file being read (failure report)
  std::string lastDlgFile;         // the last file examined that is in the DLG layout
  long currentRecord = 0;          // its record last read
};

// In memory per Segment: its colour and whether chaining has used it (mirrors the "X       X"
// mark written into "temp"); its end points are those of `tempPoints`.
struct SegmentEnds {
  int colour = 0;
  bool used = false;
};

struct RunBuffer {
  std::array<std::int16_t, MaxRunPoints> x{};
  std::array<std::int16_t, MaxRunPoints> y{};
  int length = 0;
  bool penDown = false;
  std::string label;
  float lastScreenX = 0;
  float lastScreenY = 0;
  // The run's points on the screen (x, y of each), drawn as one polyline from point `drawnTo`
  // on when something else is drawn or the pen goes up.
  std::array<float, 2 * MaxRunPoints> screen{};
  int drawnTo = 0;
  std::vector<int> order;          // the order its points are written in (see writeRun)
  std::array<char, MaxRunPoints * FixedRecordLength> text{};  // their records, as written
};

// A fixed-record file (DLG files, "temp", ".dat"), mapped into memory whole, or where it cannot
// be mapped read through a block of consecutive records. Records past the end read as blanks.
struct RecordReader {
  RecordFile file;
  int recordLength = 0;
  long records = 0;                // round(file size / recordLength)
  long fileSize = 0;
  const char* mapped = nullptr;    // the file's bytes when mapped (shared: writes show through)
                                   // or read whole into `whole`
  bool ownMapping = false;         // `mapped` is a mapping of the file, to be unmapped
  char* writable = nullptr;        // the same mapping when it may be written
  std::unique_ptr<char[]> whole;   // the file's bytes when read whole (kept for the next file)
  std::size_t wholeSize = 0;
  std::string block;
  long blockFirst = 0;             // record number of the block's first record; 0 = empty
  long blockRecords = 0;
  std::string blank;
  std::string scratch;
};

// A file written front to back in 11-byte records, buffered, into a temporary file beside it
// that replaces the file only when closed whole: a run that fails or is stopped leaves the file
// as it was (a writer still open when it goes away removes its temporary file).
struct RecordWriter {
  OutputFile file;
  std::string buffer;               // a block of whole lines, the first `used` bytes held (a
                                    // writer with a copy holds its block at the copy's end)
  std::size_t used = 0;
  long records = 0;
  bool open = false;
  std::string* copy = nullptr;      // when set, every byte written to the file is kept here too
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter() {
    if (open) abandonOutput(file);
  }
};

// The progress line while a DLG file is read: its file part, the start of the record last read
// and the counts; put together only when it is drawn.
struct ProgressLine {
  std::string head;                // "Searching file NAME"
  std::array<char, 6> record{};    // the first six characters of the record last read
  std::string tail;                // the line count and segment count texts
  bool pending = false;            // a text waits to be drawn
};

// What the attribute codes make of a line: kept or not, its colour and its tag.
struct LineClass {
  bool keep = false;
  int colour = 0;
  std::string tag;
};

// A kept line of a DLG file as read once for all maps of a grid: where it lies in the file, what
// it is, and its pairs. Each coordinate record has one entry in `recordPairs`: the number of its
// pairs before the end of its pairs, and two bits for each pair telling how it is held. A pair
// whose easting and northing are both in the plain form of whole hundredths, as nearly all are,
// is held as the two hundredths in `values`; any other as two numbers in `wideValues`, each the
// hundredths of a plain field or the bits of its value. The box around its compact pairs lets a
// map pass over a line far from it, and the box of each stretch of its records (HeldStretch)
// over the stretches far from it.
struct HeldLine {
  long coordinateFirst = 0;
  long coordinateLast = 0;         // below coordinateFirst when no record is read
  LineClass lineClass;
  std::array<char, 6> lineRecord{};  // the start of its line record, the last one shown before it
  std::size_t firstRecordEntry = 0;
  std::size_t firstValue = 0;
  std::size_t firstWideValue = 0;
  std::size_t firstStretch = 0;
  bool allCompact = true;          // every pair compact: the bounds below hold them all
  std::uint32_t minEasting = UINT32_MAX, maxEasting = 0;
  std::uint32_t minNorthing = UINT32_MAX, maxNorthing = 0;
};

// HeldStretchRecords consecutive coordinate records of a held line (fewer at its end): the box
// around their pairs in hundredths of a metre, which holds them all when every pair is compact,
// and how many of their pairs are held in `values` and in `wideValues`.
constexpr int HeldStretchRecords = 8;
struct HeldStretch {
  std::uint32_t minEasting = UINT32_MAX, maxEasting = 0;
  std::uint32_t minNorthing = UINT32_MAX, maxNorthing = 0;
  std::uint8_t compactPairs = 0;
  std::uint8_t widePairs = 0;      // when not 0 the box says nothing
};

// The allocator of the held tables: a table grown by resize leaves its new entries as they are
// (not zeroed), so that holdLine can take room for a whole line and write only what it keeps.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U, typename... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    if constexpr (sizeof...(Arguments) == 0)
      ::new (static_cast<void*>(at)) U;
    else
      ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
};
template <typename T>
using HeldTable = std::vector<T, UninitialisedAllocator<T>>;

// A DLG file of the listing as the first map to look at it found it (its corners), and once a map
// read it, all that reading it again would find: the kept lines, and the state the walk over its
// records ends in (the record shown last, whether it came after the last line, the record number
// last read, and whether the file ends early there).
struct HeldDlgFile {
  bool looked = false;             // the corner records are held
  bool dlgLayout = false;
  std::string southWest, northEast;  // records 11 and 13
  long cornerRecord = 0;           // the record the corner test read last
  bool read = false;               // the lines are held
  bool endsEarly = false;          // the walk stopped where the file ends early
  long lineCount = 0;              // from the category record
  std::vector<HeldLine> lines;
  HeldTable<std::uint8_t> recordPairs;
  HeldTable<std::uint32_t> values;
  std::vector<std::uint64_t> wideValues;
  std::vector<HeldStretch> stretches;
  bool shownAfterLastLine = false;
  std::array<char, 6> lastShown{};
  long lastRecord = 0;
};

struct Converter {
  explicit Converter(Platform& p) : platform(p) {}
  Platform& platform;
  ConverterRun run;
  MapBox box;
  std::vector<GridMap> maps;
  UtmFrame frame;
  MapProgress map;
  std::array<std::int32_t, SegmentTableSize + 1> segmentTable{};  // entries 1..4096
  std::array<SegmentEnds, SegmentTableSize + 1> segments{};       // entries 1..4095
  RunBuffer runBuffer;
  RecordReader dlg;                // the open DLG file
  RecordWriter temp;
  // The bytes of "temp" and of the ".dat" file as written, so that the steps after them read the
  // records from memory (their room is kept from map to map).
  std::string tempBytes;
  std::string datBytes;
  // The point of each point record of "temp", by record number, so that chaining draws the points
  // without reading their text back.
  std::vector<MapPixel> tempPoints;
  // The 4-column text of each coordinate from 0 to 9999 in a point record, made once by the map
  // file's writer, so that a point's record is made by copying.
  std::array<std::array<char, 4>, 10000> coordinateTexts{};
  bool coordinateTextsMade = false;
  // For a grid of maps: each DLG file of the listing, read once for all maps.
  std::vector<HeldDlgFile> heldFiles;
  ProgressLine progress;           // the progress line on row 1 (see showProgress)
  bool failing = false;            // the failure report is running
  bool fileEndsEarly = false;      // what failed: a DLG file cut before its announced records
  std::string activeName;          // DOS name of the file or directory last read or written
  bool activeWriting = false;      // ... and whether it was being written
  std::string failureLine;         // what ended the run, in one line ("error 76, ...: C:\X")
};
