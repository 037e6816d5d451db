#pragma once
// Map files as bytes <-> the MapDocument, in the three forms: VELDOR's ASCII form, the COMPRESSED
// form (three bytes a point) and VORLANE's fixed-width form (read like ASCII). No file access
// and no dialogue here: the callers read and write the bytes and show the problems.
//
// Reading works field by field the way the files were always read: a number field skips blanks
// and line ends before it and ends at the next comma (consumed) or at the line end; a text field
// ends the same way; "the rest of the line" is everything up to the line end. Lines end in CR LF,
// LF or CR; a byte 26 ends the file. Reading past the end gives 0 or an empty text.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "map/map_document.h"

// What a load found besides the document itself.
struct MapDecodeResult {
  bool compressed = false;     // formatLine is exactly "Compressed"
  bool generatedMap = false;   // formatLine begins "Map generated " (the editor turns redrawOn off)
  bool stoppedFull = false;    // a store filled up; what was read before it is kept
  bool badValue = false;       // a value that cannot be held stopped the load
  bool notAMap = false;        // the header gives no usable pixels per degree: nothing to edit
  bool endedEarly = false;     // the file ends before its EndMarker: what was there is loaded
  std::string problem;         // one line for the user when the load stopped early; else empty
};

// The longest line a map file may hold: a feature name or label of a full line entry (255
// characters) with its numbers fits many times over. A longer line is damage, not data.
constexpr std::size_t MaxMapLineBytes = 1024;

// Reads a whole map file into `document` (cleared first). Never writes past a store: the load
// stops at the record that does not fit, keeps everything before it and says so in `problem`.
MapDecodeResult decodeMap(std::string_view bytes, MapDocument& document);

// The file's bytes, lines ended by CR LF. `compressed` asks for the COMPRESSED encoding; it is
// honoured only when every MapPoint lies in the frame (canCompress), else the ASCII form is written.
std::string encodeMap(const MapDocument& document, bool compressed);

// Every MapPoint lies in 0..2047 x 0..1023, so the map can be saved COMPRESSED.
bool canCompress(const MapDocument& document);

// Largest COMPRESSED frame.
constexpr int CompressedMaxX = 2047;
constexpr int CompressedMaxY = 1023;

// The three bytes of a COMPRESSED point line, written at `at`; the point must lie in the frame.
// Returns the end.
char* writeCompressedPoint(char* at, int x, int y);
// Decodes a three-byte COMPRESSED point line (any bytes give some point; no check here).
MapPixel decodePointCompressed(std::string_view line);

// A label coordinate as written in a label line: its number text cut to 5, 6, 7 or 8
// characters by the map's pixels per degree (up to 30, 300, 3000, above).
std::string labelCoordinateText(float value, float pixelsPerDegree);
// The lines after the EndMarker, without their line ends; every writer of a map file writes them
// here. The end-text line: "0," and the text. A label line: its text, its latitude and longitude
// as labelCoordinateText, its show range as full plain number text, separated by commas. Texts
// are kept on one line (line ends and byte 26 become blanks).
std::string endTextLine(std::string_view text);
std::string labelLine(std::string_view text, float lat, float lon, float showRange,
                      float pixelsPerDegree);
// A label line whose latitude or longitude reads as 0 is taken for a blank line's label when it
// is the file's last line and dropped: after such a last label a file ends with one empty line.
bool labelReadsAsBlank(float lat, float lon, float pixelsPerDegree);

// Field-by-field reading of map file bytes, for loading and for the import of another map. The
// bytes are held whole, or they are streamed: pieces of the file are asked for as the reading
// reaches the end of those at hand, and only what is not yet read is kept.
struct MapReader {
  std::string_view bytes;      // the bytes at hand, up to (not including) a byte 26
  std::size_t position = 0;
  bool pastEnd = false;        // a field was asked for at the end of the bytes
  // Streamed reading: the file's next piece ("" at its end) and the bytes kept of it. `bytes`
  // shows the window's whole lines; a last line is held back until its line end comes (or the
  // file ends), so a line too long for a map file is found before any of it is read. As `bytes`
  // points into `window`, such a reader is not copied or moved once it has begun to read.
  std::function<std::string()> nextPiece;
  std::string window;
  bool streamEnded = false;
  bool overlongLine = false;   // the stream stopped before a line longer than MaxMapLineBytes
};

MapReader makeMapReader(std::string_view bytes);
// A reader over a file given piece by piece. Like a whole file's reading it ends at a byte 26,
// and like decodeMap it reads no further than the start of a line longer than MaxMapLineBytes,
// so it holds no more than a piece and a line or two, however long the file.
MapReader makeStreamedMapReader(std::function<std::string()> nextPiece);
// True at the end of the bytes; a streamed reader first takes in the next piece.
bool atEnd(MapReader& reader);
// A number field (0 when it holds no number). `endedLine` (when given) tells whether the field
// ended at a line end rather than at a comma.
double readNumberField(MapReader& reader, bool* endedLine = nullptr);
// A text field: leading blanks and line ends skipped, ends at a comma (consumed) or line end.
std::string readTextField(MapReader& reader);
// The rest of the current line, its line end consumed.
std::string readRestOfLine(MapReader& reader);
// A number then the rest of its line (header lines, feature-name lines). When the number ends
// at the line end there is no rest: `rest` is empty and the next line is left alone.
double readNumberAndRest(MapReader& reader, std::string& rest);
// One label line's four fields: text, latitude, longitude, show range. Returns false when a
// number is beyond the 32-bit float range (that number is stored as 0).
bool readLabelFields(MapReader& reader, std::string& text, float& lat, float& lon,
                     float& showRange);

// The eight header lines as loading reads them: numbers of lines 1-7 with their comments (one
// enclosing pair of double quotes dropped), then line 8 whole as the formatLine. Returns false
// when a number is beyond the 32-bit float range (that number is stored as 0).
bool readHeader(MapReader& reader, MapHeader& header);
// readHeader over the start of a file's bytes (for the import, which needs only the numbers).
MapHeader decodeHeader(std::string_view bytes);
