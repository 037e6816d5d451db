#include "map/map_codec.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "map/number_text.h"

namespace {

constexpr char EndOfFileByte = 26;
constexpr int CodeBase = 27;  // COMPRESSED characters start here, clear of line ends and byte 26
constexpr std::string_view CompressedFeatureStart = " 0,0";
constexpr std::string_view EndMarkerLine = " 0,-1";

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Takes in pieces of a streamed file until more of it can be shown or the file has ended. The
// window keeps the bytes from `keepFrom` on (a field being read): they move to its start, and
// `keepFrom` and the position move with them. False when nothing more is shown.
bool takeInPieces(MapReader& reader, std::size_t& keepFrom) {
  if (!reader.nextPiece || reader.streamEnded) return false;
  std::string& window = reader.window;
  window.erase(0, keepFrom);
  reader.position -= keepFrom;
  keepFrom = 0;
  // What follows the bytes shown is the start of a line whose end has not come yet.
  std::size_t lineStart = reader.position;
  while (lineStart == reader.position && !reader.streamEnded) {
    std::string piece = reader.nextPiece();
    const std::size_t endOfFile = piece.find(EndOfFileByte);
    if (endOfFile != std::string::npos) piece.resize(endOfFile);
    if (piece.empty() || endOfFile != std::string::npos) reader.streamEnded = true;
    std::size_t from = window.size();
    window += piece;
    for (;;) {
      const std::size_t end = window.find_first_of("\r\n", from);
      const std::size_t lineEnd = end == std::string::npos ? window.size() : end;
      if (lineEnd - lineStart > MaxMapLineBytes) {
        window.resize(lineStart);
        reader.streamEnded = true;
        reader.overlongLine = true;
        break;
      }
      if (end == std::string::npos) break;
      lineStart = end + 1;
      from = lineStart;
    }
  }
  // At the end of the file its last line is shown without a line end.
  const std::size_t shown = reader.streamEnded ? window.size() : lineStart;
  reader.bytes = std::string_view(window.data(), shown);
  return reader.position < shown;
}

// atEnd while the bytes from `keepFrom` on are still needed.
bool atEndKeeping(MapReader& reader, std::size_t& keepFrom) {
  return reader.position >= reader.bytes.size() && !takeInPieces(reader, keepFrom);
}

void consumeLineEnd(MapReader& reader, std::size_t& keepFrom) {
  if (atEndKeeping(reader, keepFrom)) return;
  if (reader.bytes[reader.position] == '\r') {
    ++reader.position;
    if (!atEndKeeping(reader, keepFrom) && reader.bytes[reader.position] == '\n') ++reader.position;
  } else if (reader.bytes[reader.position] == '\n') {
    ++reader.position;
  }
}

void skipBlanksAndLineEnds(MapReader& reader) {
  while (!atEnd(reader) && (reader.bytes[reader.position] == ' ' ||
                            isLineEnd(reader.bytes[reader.position])))
    ++reader.position;
}

// The text of one field, from here to a comma (consumed) or a line end (consumed).
std::string_view takeField(MapReader& reader, bool& endedLine) {
  skipBlanksAndLineEnds(reader);
  endedLine = true;
  if (atEnd(reader)) {
    reader.pastEnd = true;
    return {};
  }
  std::size_t start = reader.position;
  while (!atEndKeeping(reader, start) && reader.bytes[reader.position] != ',' &&
         !isLineEnd(reader.bytes[reader.position]))
    ++reader.position;
  const std::size_t length = reader.position - start;
  if (!atEndKeeping(reader, start) && reader.bytes[reader.position] == ',') {
    ++reader.position;
    endedLine = false;
  } else {
    consumeLineEnd(reader, start);
  }
  return reader.bytes.substr(start, length);
}

std::string_view takeLine(MapReader& reader) {
  if (atEnd(reader)) {
    reader.pastEnd = true;
    return {};
  }
  std::size_t start = reader.position;
  while (!atEndKeeping(reader, start) && !isLineEnd(reader.bytes[reader.position]))
    ++reader.position;
  const std::size_t length = reader.position - start;
  consumeLineEnd(reader, start);
  return reader.bytes.substr(start, length);
}

// A read number into a 32-bit float; false (and 0) beyond the float range.
bool toFloat(double value, float& result) {
  if (!(std::fabs(value) <= FLT_MAX)) {
    result = 0;
    return false;
  }
  result = static_cast<float>(value);
  return true;
}

// A read number into a 16-bit slot value, rounded halves to even; false beyond 16 bits.
bool toSlotValue(double value, std::int16_t& result) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    result = 0;
    return false;
  }
  result = static_cast<std::int16_t>(rounded);
  return true;
}

// Saving writes the comment inside one pair of double quotes; loading takes that pair off again.
std::string withoutEnclosingQuotes(std::string_view comment) {
  if (comment.size() >= 2 && comment.front() == '"' && comment.back() == '"')
    comment = comment.substr(1, comment.size() - 2);
  return std::string(comment);
}

const std::string& nameOf(const MapDocument& document, int k) {
  static const std::string none;
  return k >= 1 && k <= MaxFeatureNames ? document.featureNames[k] : none;
}

std::string slotText(int slot) { return numberText(static_cast<float>(slot)); }

void readLabels(MapReader& reader, MapDocument& document, MapDecodeResult& result) {
  int m = 0;
  while (!atEnd(reader)) {
    std::string text;
    float lat = 0, lon = 0, showRange = 0;
    if (!readLabelFields(reader, text, lat, lon, showRange)) {
      result.badValue = true;
      result.problem = "Label value out of range in label " + slotText(m + 1) +
                       ": map loaded up to there";
      break;
    }
    // A blank or broken last line reads as a label at latitude or longitude 0: not a label.
    if (atEnd(reader) && (lat == 0 || lon == 0)) break;
    if (m >= MaxLabels) {
      result.stoppedFull = true;
      result.problem = "Too many labels: only the first " + slotText(MaxLabels) + " were loaded";
      break;
    }
    ++m;
    document.labelText[m] = std::move(text);
    document.labelLat[m] = lat;
    document.labelLon[m] = lon;
    document.labelShowRange[m] = showRange;
  }
  document.labelCount = m;
}

std::string badPointProblem(int slot) {
  return "Point value out of range in slot " + slotText(slot) + ": map loaded up to there";
}

}  // namespace

MapReader makeMapReader(std::string_view bytes) {
  MapReader reader;
  reader.bytes = bytes.substr(0, bytes.find(EndOfFileByte));
  return reader;
}

MapReader makeStreamedMapReader(std::function<std::string()> nextPiece) {
  MapReader reader;
  reader.nextPiece = std::move(nextPiece);
  return reader;
}

bool atEnd(MapReader& reader) {
  std::size_t keepFrom = reader.position;
  return atEndKeeping(reader, keepFrom);
}

double readNumberField(MapReader& reader, bool* endedLine) {
  bool ended = true;
  const std::string_view field = takeField(reader, ended);
  if (endedLine) *endedLine = ended;
  return readNumber(field);
}

std::string readTextField(MapReader& reader) {
  bool ended = true;
  return std::string(takeField(reader, ended));
}

std::string readRestOfLine(MapReader& reader) { return std::string(takeLine(reader)); }

double readNumberAndRest(MapReader& reader, std::string& rest) {
  bool ended = true;
  const double value = readNumberField(reader, &ended);
  rest = ended ? std::string() : readRestOfLine(reader);
  return value;
}

bool readLabelFields(MapReader& reader, std::string& text, float& lat, float& lon,
                     float& showRange) {
  text = readTextField(reader);
  bool fits = toFloat(readNumberField(reader), lat);
  fits = toFloat(readNumberField(reader), lon) && fits;
  fits = toFloat(readNumberField(reader), showRange) && fits;
  return fits;
}

bool readHeader(MapReader& reader, MapHeader& header) {
  float* const numbers[HeaderCommentCount + 1] = {
      nullptr,           &header.originLat, &header.originLon, &header.pixelsPerDegree,
      &header.mapCentreLat, &header.mapCentreLon, &header.mapRange, &header.reserved};
  bool fits = true;
  for (int line = 1; line <= HeaderCommentCount; ++line) {
    std::string comment;
    fits = toFloat(readNumberAndRest(reader, comment), *numbers[line]) && fits;
    header.comments[line] = withoutEnclosingQuotes(comment);
  }
  header.formatLine = readRestOfLine(reader);
  return fits;
}

MapHeader decodeHeader(std::string_view bytes) {
  MapReader reader = makeMapReader(bytes);
  MapHeader header;
  readHeader(reader, header);
  return header;
}

// Where the first line longer than MaxMapLineBytes begins (npos: none), and its number.
static std::size_t overlongLineStart(std::string_view bytes, int& lineNumber) {
  std::size_t start = 0;
  lineNumber = 1;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end - start > MaxMapLineBytes) return start;
    start = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
      ++start;
    ++lineNumber;
  }
  return std::string_view::npos;
}

namespace {

// One point record as read, before it is stored: a record that does not fit leaves nothing
// behind in the document.
struct PointRecord {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool endMarker = false;
  bool named = false;  // a marker followed by its Feature name line
  std::string name;
};

// The point store while the records are read into it.
struct PointDecoding {
  MapDocument& document;
  MapDecodeResult& result;
  int n = 0;  // slots filled
  bool sawEndMarker = false;
  // Once a store is full the document is ended with an EndMarker in the last slot and name it
  // has, so that saving it gives a file that loads whole; the rest of the points is passed over
  // to reach the end text and the labels.
  bool full = false;
};

// Reads the header into the document and tells whether points may follow; sets the result's
// format flags, and its problem when they may not.
bool decodeHeaderPart(MapReader& reader, MapDocument& document, MapDecodeResult& result) {
  const bool headerFits = readHeader(reader, document.header);
  const std::string& formatLine = document.header.formatLine;
  result.compressed = formatLine == "Compressed";
  result.generatedMap = formatLine.compare(0, 14, "Map generated ") == 0;
  // Every pixel and screen position divides by the scale: without one the bytes are no map.
  const float pixelsPerDegree = document.header.pixelsPerDegree;
  if (!std::isfinite(pixelsPerDegree) || pixelsPerDegree == 0) {
    result.badValue = true;
    result.notAMap = true;
    result.problem = "No pixels per degree in the header: this is not a map file";
    return false;
  }
  if (!headerFits) {
    result.badValue = true;
    result.problem = "Number out of range in the map header: no points loaded";
    return false;
  }
  return true;
}

// Reads the record for slot `slot` (a point or marker, and a marker's name line) into `record`.
// False, with the problem, when it is damaged.
bool readPointRecord(MapReader& reader, bool compressed, int slot, PointRecord& record,
                     std::string& problem) {
  if (compressed) {
    const std::string_view line = takeLine(reader);
    if (line == CompressedFeatureStart) {
    } else if (line == EndMarkerLine) {
      record.endMarker = true;
    } else if (line.size() == 3) {
      const MapPixel pixel = decodePointCompressed(line);
      record.x = pixel.x;
      record.y = pixel.y;
    } else {
      problem = "Bad COMPRESSED point line in slot " + slotText(slot) + ": map loaded up to there";
      return false;
    }
  } else {
    const double xValue = readNumberField(reader);
    const double t = readNumberField(reader);
    if (!toSlotValue(xValue, record.x) || !toSlotValue(t, record.y)) {
      problem = badPointProblem(slot);
      return false;
    }
    record.endMarker = t == -1;
  }
  record.named = record.x == 0 && !atEnd(reader);
  if (record.named) {
    std::int16_t colour = 0;
    if (!toSlotValue(readNumberAndRest(reader, record.name), colour)) {
      problem = badPointProblem(slot);
      return false;
    }
    record.y = colour;
  }
  return true;
}

// Ends a store that is full: an EndMarker in the next slot and an empty last name.
void endFullStore(PointDecoding& decoding, std::string problem) {
  decoding.full = true;
  decoding.result.stoppedFull = true;
  decoding.result.problem = std::move(problem);
  ++decoding.n;
  decoding.document.x[decoding.n] = 0;
  decoding.document.y[decoding.n] = 0;
  decoding.document.featureNames[++decoding.document.featureNameCount].clear();
}

// Stores one record (or passes over it once the store is full). True when it was the EndMarker
// and the points are done.
bool storePointRecord(PointDecoding& decoding, PointRecord& record) {
  MapDocument& document = decoding.document;
  const bool marker = record.x == 0;
  if (decoding.full) {
    if (!(marker && record.endMarker)) return false;
    if (record.named) document.featureNames[document.featureNameCount] = std::move(record.name);
    return true;
  }
  // The EndMarker needs the last slot and the last name; anything else that would take them
  // ends the document instead.
  if (!record.endMarker && decoding.n + 1 >= MaxPointSlots) {
    endFullStore(decoding, "Map too large: only the first " + slotText(MaxPointSlots) +
                               " point slots were loaded");
    return false;
  }
  if (!record.endMarker && record.named && document.featureNameCount + 1 >= MaxFeatureNames) {
    endFullStore(decoding, "Too many Features: only the first " + slotText(MaxFeatureNames) +
                               " names were loaded");
    return false;
  }
  if (record.named) document.featureNames[++document.featureNameCount] = std::move(record.name);
  ++decoding.n;
  document.x[decoding.n] = record.x;
  document.y[decoding.n] = record.y;
  return marker && record.endMarker;
}

// Reads the points up to the EndMarker, then the labels after it.
void decodePoints(MapReader& reader, PointDecoding& decoding) {
  while (!atEnd(reader)) {
    PointRecord record;
    std::string problem;
    if (!readPointRecord(reader, decoding.result.compressed, decoding.n + 1, record, problem)) {
      // A damaged record while passing over a full map's rest leaves the ended document as it is.
      if (!decoding.full) {
        decoding.result.badValue = true;
        decoding.result.problem = std::move(problem);
      }
      break;
    }
    if (storePointRecord(decoding, record)) {
      decoding.sawEndMarker = true;
      if (!atEnd(reader)) readLabels(reader, decoding.document, decoding.result);
      break;
    }
  }
  decoding.document.pointCount = decoding.n;
}

}  // namespace

MapDecodeResult decodeMap(std::string_view bytes, MapDocument& document) {
  // A line longer than any map line is damage: the file is read up to it, and no further, so
  // that no part of it is taken for other records.
  int overlongLine = 0;
  const std::size_t overlong = overlongLineStart(bytes.substr(0, bytes.find(EndOfFileByte)),
                                                 overlongLine);
  if (overlong != std::string_view::npos) {
    MapDecodeResult result = decodeMap(bytes.substr(0, overlong), document);
    if (result.notAMap) return result;
    result.badValue = true;
    result.endedEarly = false;
    result.problem = "Line " + slotText(overlongLine) +
                     " is longer than any map line: the file is damaged; map loaded up to there";
    return result;
  }
  clearDocument(document);
  MapDecodeResult result;
  MapReader reader = makeMapReader(bytes);
  if (!decodeHeaderPart(reader, document, result)) return result;
  PointDecoding decoding{document, result};
  decodePoints(reader, decoding);
  // Every map file ends its points with the EndMarker: without it the file was cut, and saving
  // what was read would make the cut permanent.
  if (!decoding.sawEndMarker && result.problem.empty()) {
    result.endedEarly = true;
    result.problem = "File ended before its end marker: it may be cut short";
  }
  return result;
}

bool canCompress(const MapDocument& document) {
  const int last = std::min(document.pointCount, MaxPointSlots);
  // A slot outside the frame: a MapPoint (X not 0) with X or Y outside it; a negative coordinate
  // turns into a large unsigned one. Looked at in blocks of a fixed size without a way out, which
  // the compiler runs on many slots at once.
  const auto outside = [&document](int n) {
    const auto x = static_cast<std::uint16_t>(document.x[n]);
    const auto y = static_cast<std::uint16_t>(document.y[n]);
    return static_cast<unsigned>(x != 0) &
           (static_cast<unsigned>(x > CompressedMaxX) | static_cast<unsigned>(y > CompressedMaxY));
  };
  constexpr int Block = 32;
  unsigned found = 0;
  int n = 1;
  for (; n + Block - 1 <= last; n += Block) {
    for (int k = 0; k < Block; ++k) found |= outside(n + k);
    if (found) return false;
  }
  for (; n <= last; ++n) found |= outside(n);
  return found == 0;
}

namespace {

// The longest ASCII point line: "-32768,-32768" and its line end.
constexpr std::size_t MaxAsciiPointLine = 15;
constexpr std::size_t CompressedPointLine = 5;

// An ASCII point line "X,Y" and its line end, written at `at` (room for MaxAsciiPointLine): the
// plain number text of two whole numbers is their digits. Returns the end.
char* writeAsciiPoint(char* at, int x, int y) {
  at = std::to_chars(at, at + 6, x).ptr;
  *at++ = ',';
  at = std::to_chars(at, at + 6, y).ptr;
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

// The point lines of slots `from` up to (not including) `to`, all MapPoints, written straight
// into the buffer: one resize for the run instead of an append per line.
void appendPointLines(std::string& out, const MapDocument& document, int from, int to,
                      bool compressed) {
  if (from >= to) return;
  const std::size_t start = out.size();
  const auto count = static_cast<std::size_t>(to - from);
  out.resize(start + count * (compressed ? CompressedPointLine : MaxAsciiPointLine));
  char* at = out.data() + start;
  if (compressed) {
    for (int n = from; n < to; ++n) {
      at = writeCompressedPoint(at, document.x[n], document.y[n]);
      *at++ = '\r';
      *at++ = '\n';
    }
  } else {
    for (int n = from; n < to; ++n) at = writeAsciiPoint(at, document.x[n], document.y[n]);
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

// Appends a text on one line: line ends or an end-of-file byte inside a text would break the
// file apart, so they become blanks.
void appendOneLine(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  bool breaks = false;  // looked for without a way out, so short texts cost a few steps
  for (char c : text) breaks |= isLineEnd(c) | (c == EndOfFileByte);
  if (!breaks) return;
  for (std::size_t i = from; i < out.size(); ++i)
    if (isLineEnd(out[i]) || out[i] == EndOfFileByte) out[i] = ' ';
}

// A feature-name line: the colour in padded number text (a whole number: its digits with a
// blank before a non-negative one and one after), a comma and the name on one line.
void appendFeatureNameLine(std::string& out, int colour, std::string_view name) {
  char buffer[16];
  char* end = buffer;
  if (colour >= 0) *end++ = ' ';
  end = std::to_chars(end, buffer + sizeof buffer, colour).ptr;
  *end++ = ' ';
  *end++ = ',';
  out.append(buffer, end);
  appendOneLine(out, name);
  out += "\r\n";
}

// Enough room for the whole file, so that the buffer is never moved while it is written.
std::size_t encodedSizeBound(const MapDocument& document, int pointCount, bool compressed) {
  constexpr std::size_t LineNumbers = 40;  // a line's numbers, commas, quotes and line end
  std::size_t size = (HeaderCommentCount + 3) * LineNumbers + document.header.formatLine.size();
  for (const std::string& comment : document.header.comments) size += comment.size();
  size += static_cast<std::size_t>(pointCount) *
          ((compressed ? CompressedPointLine : MaxAsciiPointLine) + LineNumbers);
  for (const std::string& name : document.featureNames) size += name.size();
  const int labelCount = std::min(document.labelCount, MaxLabels);
  for (int m = 1; m <= labelCount; ++m) size += document.labelText[m].size() + LineNumbers;
  return size;
}

}  // namespace

char* writeCompressedPoint(char* at, int x, int y) {
  const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);  // 0..2047, 0..1023
  *at++ = static_cast<char>(CodeBase + (ux >> 4));
  *at++ = static_cast<char>(CodeBase + (uy >> 3));
  *at++ = static_cast<char>(CodeBase + 8 * (ux & 15) + (uy & 7));
  return at;
}

MapPixel decodePointCompressed(std::string_view line) {
  if (line.size() < 3) return {};
  const int c1 = static_cast<unsigned char>(line[0]);
  const int c2 = static_cast<unsigned char>(line[1]);
  const int c3 = static_cast<unsigned char>(line[2]);
  const int lx = (c3 - CodeBase) / 8;
  const int ly = c3 - CodeBase - 8 * lx;
  MapPixel pixel;
  pixel.x = static_cast<std::int16_t>(16 * c1 + lx - 16 * CodeBase);
  pixel.y = static_cast<std::int16_t>(8 * c2 + ly - 8 * CodeBase);
  return pixel;
}

std::string labelCoordinateText(float value, float pixelsPerDegree) {
  // Finer maps keep more digits: k characters, the point and a minus sign counted.
  std::size_t k = 8;
  if (pixelsPerDegree <= 30) k = 5;
  else if (pixelsPerDegree <= 300) k = 6;
  else if (pixelsPerDegree <= 3000) k = 7;
  const std::string text = numberText(value);
  if (text.size() <= k) return text;
  // Cutting into the whole digits or the exponent would read back as another number ("1152000"
  // as 11520, "1.2E+07" as 1.2): only digits after the point are cut, an exponent is kept.
  const std::size_t exponent = text.find('E');
  if (exponent == std::string::npos) return text.substr(0, std::max(k, text.find('.')));
  // A magnitude too small for the plain form is cut as plain decimals, as the larger ones are.
  if (text[exponent + 1] == '-') {
    std::string digits;
    for (char c : text.substr(0, exponent))
      if (c >= '0' && c <= '9') digits += c;
    const int zeros = -std::atoi(text.c_str() + exponent + 1) - 1;
    const std::string plain = (text[0] == '-' ? "-." : ".") + std::string(zeros, '0') + digits;
    return plain.substr(0, k);
  }
  const std::size_t minimum = text[0] == '-' ? 2 : 1;
  const std::size_t exponentLength = text.size() - exponent;
  const std::size_t keep = std::max(minimum, k > exponentLength ? k - exponentLength : 0);
  std::string digits = text.substr(0, std::min(keep, exponent));
  if (digits.back() == '.') digits.pop_back();
  return digits + text.substr(exponent);
}

std::string endTextLine(std::string_view text) {
  std::string line = "0,";
  appendOneLine(line, text);
  return line;
}

std::string labelLine(std::string_view text, float lat, float lon, float showRange,
                      float pixelsPerDegree) {
  std::string line;
  appendOneLine(line, text);
  line += ',';
  line += labelCoordinateText(lat, pixelsPerDegree);
  line += ',';
  line += labelCoordinateText(lon, pixelsPerDegree);
  line += ',';
  line += numberText(showRange);
  return line;
}

bool labelReadsAsBlank(float lat, float lon, float pixelsPerDegree) {
  return readNumber(labelCoordinateText(lat, pixelsPerDegree)) == 0 ||
         readNumber(labelCoordinateText(lon, pixelsPerDegree)) == 0;
}

std::string encodeMap(const MapDocument& document, bool compressed) {
  compressed = compressed && canCompress(document);
  const MapHeader& header = document.header;
  const int pointCount = document.pointCount < MaxPointSlots ? document.pointCount : MaxPointSlots;
  // The whole file goes into one buffer, sized once.
  std::string out;
  out.reserve(encodedSizeBound(document, pointCount, compressed));
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };

  const float numbers[HeaderCommentCount + 1] = {
      0,  header.originLat,    header.originLon, header.pixelsPerDegree, header.mapCentreLat,
      header.mapCentreLon, header.mapRange, header.reserved};
  for (int n = 1; n <= HeaderCommentCount; ++n) {
    out += numberText(numbers[n]);
    out += ",\"";
    appendOneLine(out, header.comments[n]);
    line("\"");
  }
  if (compressed) {
    line("Compressed");
  } else {
    appendOneLine(out, header.formatLine == "Compressed" ? "ASCII" : header.formatLine);
    line("");
  }

  // Runs of MapPoints, each ended by a marker slot: a FeatureStart with its name line, or the
  // EndMarker in the last slot (which ends the points whatever it holds).
  int feature = 0;
  for (int n = 1; n <= pointCount;) {
    int marker = n;
    while (marker <= pointCount && document.x[marker] != 0) ++marker;
    appendPointLines(out, document, n, marker, compressed);
    if (marker >= pointCount) {
      line(EndMarkerLine);
      break;
    }
    ++feature;
    line(compressed ? CompressedFeatureStart : "0,0");
    appendFeatureNameLine(out, document.y[marker], nameOf(document, feature));
    n = marker + 1;
  }
  // Without any slot the file still needs its EndMarker, or the end text would read as a point.
  if (pointCount < 1) line(EndMarkerLine);

  line(endTextLine(nameOf(document, document.featureNameCount)));
  const int labelCount = document.labelCount < MaxLabels ? document.labelCount : MaxLabels;
  for (int m = 1; m <= labelCount; ++m)
    line(labelLine(document.labelText[m], document.labelLat[m], document.labelLon[m],
                   document.labelShowRange[m], header.pixelsPerDegree));
  // A last label line whose latitude or longitude reads as 0 is taken for a blank line's label
  // and dropped; one more (blank) line ends the file so that the label itself is read back.
  if (labelCount > 0 && labelReadsAsBlank(document.labelLat[labelCount],
                                          document.labelLon[labelCount], header.pixelsPerDegree))
    line("");
  return out;
}
