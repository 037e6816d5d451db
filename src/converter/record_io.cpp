#include "converter/record_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr long ReadBlockBytes = 64 * 1024;
constexpr std::size_t WriteBlockBytes = 64 * 1024;
// DLG files are a few megabytes; a larger one is read in blocks rather than held whole.
constexpr long WholeReadLimitBytes = 256L * 1024 * 1024;

// Reads the block of records that begins with `number`.
void loadBlock(Converter& converter, RecordReader& reader, long number) {
  const long perBlock = std::max(1L, ReadBlockBytes / reader.recordLength);
  reader.block.resize(static_cast<std::size_t>(perBlock * reader.recordLength));
  noteActiveFile(converter, reader.file.dosName, false);
  std::size_t got = 0;
  if (!readRecordBytes(converter.platform, reader.file, (number - 1) * reader.recordLength,
                       reader.block.data(), reader.block.size(), got)) {
    reader.blockFirst = 0;
    return;
  }
  // A short last record is filled up with blanks, as are records past the end.
  std::fill(reader.block.begin() + static_cast<long>(got), reader.block.end(), ' ');
  reader.blockFirst = number;
  reader.blockRecords = perBlock;
}

}  // namespace

// Called before a file is opened or a block is moved, so that the name is already in place if that
// step fails.
void noteActiveFile(Converter& converter, std::string_view dosName, bool writing) {
  if (converter.activeName != dosName) converter.activeName.assign(dosName);
  converter.activeWriting = writing;
}

long recordsForSize(long size, int recordLength) {
  // 840 bytes in records of 80 are 10.5 and give 10; 920 bytes are 11.5 and give 12. A short last
  // record may thus be missing from the count, though recordAt still returns it.
  return static_cast<long>(std::nearbyint(static_cast<double>(size) / recordLength));
}

bool openRecordReader(Converter& converter, RecordReader& reader, const std::string& dosName,
                      int recordLength, RecordHold hold) {
  closeRecordReader(reader);
  reader.recordLength = recordLength;
  noteActiveFile(converter, dosName, false);
  // Record files open for update and would be created: a missing file is refused first.
  const ResolvedName resolved = resolveDosName(converter.platform.files, dosName, false);
  if (resolved.error != 0) {
    reportError(converter.platform, resolved.error);
    return false;
  }
  if (!fileExists(converter.platform, dosName)) {
    reportError(converter.platform, FileNotFound);
    return false;
  }
  if (!openRecordFile(converter.platform, reader.file, dosName, recordLength, false)) return false;
  if (!recordFileSize(converter.platform, reader.file, reader.fileSize)) return false;
  reader.records = recordsForSize(reader.fileSize, recordLength);
  // Mapped, the records are read where they lie, without copying them block by block.
  if (hold != RecordHold::blocks) {
    bool writable = false;
    char* const bytes = mapRecordFile(converter.platform, reader.file, reader.fileSize,
                                      hold == RecordHold::mappedForUpdate, writable);
    if (bytes) {
      reader.mapped = bytes;
      reader.ownMapping = true;
      if (writable) reader.writable = bytes;
    }
  }
  return true;
}

void readRecordsWhole(const Converter& converter, RecordReader& reader) {
  if (reader.mapped || reader.file.fd < 0 || reader.fileSize <= 0 ||
      reader.fileSize > WholeReadLimitBytes)
    return;
  const auto size = static_cast<std::size_t>(reader.fileSize);
  // Grown only, and not cleared first: the bytes past this file's end are never read.
  if (reader.wholeSize < size) {
    reader.whole = std::make_unique_for_overwrite<char[]>(size);
    reader.wholeSize = size;
  }
  // When it fails, the block reads meet the fault and report it.
  if (!readRecordFileWhole(converter.platform, reader.file, reader.whole.get(), size)) return;
  reader.mapped = reader.whole.get();
}

std::string_view recordAtElsewhere(Converter& converter, RecordReader& reader, long number,
                                   int width) {
  if (reader.blank.size() < static_cast<std::size_t>(width)) reader.blank.assign(width, ' ');
  const std::string_view blank(reader.blank.data(), static_cast<std::size_t>(width));
  if (number < 1) {
    reportError(converter.platform, RecordNumberErrorNumber);
    return blank;
  }
  if (reader.file.fd < 0 || (number - 1) * reader.recordLength >= reader.fileSize)
    return blank;
  if (reader.mapped) {
    const long start = (number - 1) * reader.recordLength;
    const int usable = std::min(width, reader.recordLength);
    if (usable == width && start + width <= reader.fileSize)
      return std::string_view(reader.mapped + start, static_cast<std::size_t>(width));
    // The last record cut short, or records shorter than the width asked for: a padded copy.
    const long have = std::min<long>(usable, reader.fileSize - start);
    reader.scratch.assign(reader.mapped + start, static_cast<std::size_t>(have));
    reader.scratch.resize(static_cast<std::size_t>(width), ' ');
    return reader.scratch;
  }
  if (reader.blockFirst == 0 || number < reader.blockFirst ||
      number >= reader.blockFirst + reader.blockRecords) {
    // Chaining copies reversed Segments backwards: then the block ends with the record asked for,
    // so that the records before it come from the same read.
    const long perBlock = std::max(1L, ReadBlockBytes / reader.recordLength);
    const bool backwards = reader.blockFirst != 0 && number < reader.blockFirst;
    loadBlock(converter, reader, backwards ? std::max(1L, number - perBlock + 1) : number);
    if (reader.blockFirst == 0) return blank;
  }
  const std::size_t start =
      static_cast<std::size_t>((number - reader.blockFirst) * reader.recordLength);
  const int usable = std::min(width, reader.recordLength);
  std::string_view record(reader.block.data() + start, static_cast<std::size_t>(usable));
  if (usable == width) return record;
  // Record shorter than the field width asked for: pad a copy.
  reader.scratch.assign(record);
  reader.scratch.resize(static_cast<std::size_t>(width), ' ');
  return reader.scratch;
}

bool readRecordsFrom(RecordReader& reader, const std::string& bytes) {
  if (reader.mapped || reader.file.fd < 0 || static_cast<long>(bytes.size()) != reader.fileSize)
    return false;
  reader.mapped = bytes.data();
  return true;
}

// Only the field has to be complete: bytes that a record has beyond it may be missing at the end
// of the file.
bool recordWhole(const RecordReader& reader, long number) {
  return number >= 1 &&
         static_cast<long>(number - 1) * reader.recordLength + DlgFieldWidth <= reader.fileSize;
}

void rewriteRecord(Converter& converter, RecordReader& reader, long number,
                   std::string_view bytes) {
  const long length = reader.recordLength;
  // Writing through the mapping cannot make the file longer, and text longer than the record would
  // run into the next one; both cases go to writeRecord instead.
  if (reader.writable && number >= 1 && number * length <= reader.fileSize &&
      bytes.size() <= static_cast<std::size_t>(length)) {
    char* const record = reader.writable + (number - 1) * length;
    std::memcpy(record, bytes.data(), bytes.size());
    std::memset(record + bytes.size(), ' ', static_cast<std::size_t>(length) - bytes.size());
    return;
  }
  writeRecord(converter.platform, reader.file, number, bytes);
}

void closeRecordReader(RecordReader& reader) {
  if (reader.ownMapping) unmapRecordFile(reader.mapped, reader.fileSize);
  reader.mapped = nullptr;
  reader.writable = nullptr;
  reader.ownMapping = false;
  if (reader.file.fd >= 0) closeRecordFile(reader.file);
  reader.file = RecordFile{};
  reader.blockFirst = 0;
  reader.blockRecords = 0;
  reader.records = 0;
  reader.fileSize = 0;
}

bool openRecordWriter(Converter& converter, RecordWriter& writer, const std::string& dosName,
                      WriteMode mode, std::string* copy) {
  writer.used = 0;
  writer.records = 0;
  writer.copy = copy;
  if (copy) copy->clear();
  noteActiveFile(converter, dosName, true);
  writer.open = openOutput(converter.platform, writer.file, dosName, mode);
  return writer.open;
}

namespace {

// A writer that keeps a copy holds its block at the copy's end, each byte copied once; others
// hold it in their buffer.
std::size_t blockSize(const RecordWriter& writer) {
  return writer.copy ? WriteBlockBytes : writer.buffer.size();
}

void prepareBlock(RecordWriter& writer) {
  if (!writer.copy && writer.buffer.size() < WriteBlockBytes) writer.buffer.resize(WriteBlockBytes);
}

void hold(RecordWriter& writer, const char* bytes, std::size_t count) {
  if (writer.copy)
    writer.copy->append(bytes, count);
  else
    std::memcpy(writer.buffer.data() + writer.used, bytes, count);
  writer.used += count;
}

void writeHeldBytes(Converter& converter, RecordWriter& writer) {
  if (writer.used == 0) return;
  noteActiveFile(converter, writer.file.dosName, true);
  const char* const held =
      writer.copy ? writer.copy->data() + writer.copy->size() - writer.used : writer.buffer.data();
  writeBytesAtOnce(converter.platform, writer.file, std::string_view(held, writer.used));
  writer.used = 0;
}

}  // namespace

bool sendsBlock(const RecordWriter& writer, std::size_t bytes) {
  return writer.used + bytes > blockSize(writer);
}

void appendRecordBytes(Converter& converter, RecordWriter& writer, std::string_view bytes,
                       long records) {
  prepareBlock(writer);
  while (!bytes.empty()) {
    if (writer.used == blockSize(writer)) writeHeldBytes(converter, writer);
    const std::size_t part = std::min(bytes.size(), blockSize(writer) - writer.used);
    hold(writer, bytes.data(), part);
    bytes.remove_prefix(part);
  }
  writer.records += records;
}

void appendRecordRun(Converter& converter, RecordWriter& writer, const char* bytes, long count,
                     long& written) {
  constexpr std::size_t length = FixedRecordLength;
  prepareBlock(writer);
  while (count > 0) {
    std::size_t room = (blockSize(writer) - writer.used) / length;
    if (room == 0) {
      writeHeldBytes(converter, writer);
      room = blockSize(writer) / length;
    }
    const std::size_t part = std::min(room, static_cast<std::size_t>(count));
    hold(writer, bytes, part * length);
    writer.records += static_cast<long>(part);
    written += static_cast<long>(part);
    bytes += part * length;
    count -= static_cast<long>(part);
  }
}

void appendRecord(Converter& converter, RecordWriter& writer, std::string_view line) {
  // Copied straight into the block, which goes to the file when the next line does not fit.
  const std::size_t bytes = line.size() + 2;
  if (sendsBlock(writer, bytes)) {
    writeHeldBytes(converter, writer);
    if (!writer.copy && writer.buffer.size() < std::max(bytes, WriteBlockBytes))
      writer.buffer.resize(std::max(bytes, WriteBlockBytes));
  }
  hold(writer, line.data(), line.size());
  hold(writer, "\r\n", 2);
  ++writer.records;
}

void closeRecordWriter(Converter& converter, RecordWriter& writer) {
  if (!writer.open) return;
  // Cleared first, so that a second close does nothing. The held bytes then have to go out before
  // closeOutput, or the end of the file would be lost.
  writer.open = false;
  writeHeldBytes(converter, writer);
  noteActiveFile(converter, writer.file.dosName, true);
  closeOutput(converter.platform, writer.file);
}
