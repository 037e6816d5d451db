#pragma once
// Block-buffered access to the converter's fixed-record files. The file layer opens the files
// (names, errors); whole blocks of records are then read and written at once, so that a scan of
// a large DLG file costs one system call per block rather than per record.
#include <string>
#include <string_view>

#include "converter/converter.h"

// How an open reader holds its file: mapped (the working files: records rewritten through the
// file show through), mapped for update (records are also rewritten through the mapping, without
// a system call each), or read in blocks until readRecordsWhole copies all of it at once (the DLG
// files: one that is passed over costs a block, one that is read costs a single copy).
enum class RecordHold { mapped, mappedForUpdate, blocks };
// Opens a file of fixed records for reading. False after the error went to the handler.
bool openRecordReader(Converter& converter, RecordReader& reader, const std::string& dosName,
                      int recordLength, RecordHold hold = RecordHold::mapped);
// Reads the whole open file into the reader's memory, for the records to be read where they lie.
// When it cannot (too large, a read fails), the reader stays as it was and reports any fault
// when the records are read.
void readRecordsWhole(const Converter& converter, RecordReader& reader);
// Record `number` (1-based), cut to its first `width` characters and padded with blanks;
// records past the end read as blanks. A number below 1 is reported as error 63.
std::string_view recordAtElsewhere(Converter& converter, RecordReader& reader, long number,
                                   int width);
inline std::string_view recordAt(Converter& converter, RecordReader& reader, long number,
                                 int width) {
  // The common case, inline: a whole record of a file held in memory, where it lies.
  if (reader.mapped && number >= 1 && width <= reader.recordLength &&
      (number - 1) * reader.recordLength + width <= reader.fileSize)
    return std::string_view(reader.mapped + (number - 1) * reader.recordLength,
                            static_cast<std::size_t>(width));
  return recordAtElsewhere(converter, reader, number, width);
}
// Reads the records of a reader opened with RecordHold::blocks from `bytes`, what this run wrote
// to the file, when the file still has their size; false (the reader unchanged) when it has not.
bool readRecordsFrom(RecordReader& reader, const std::string& bytes);
// Writes record `number` of the open file (padded with blanks to the record length).
void rewriteRecord(Converter& converter, RecordReader& reader, long number,
                   std::string_view bytes);
void closeRecordReader(RecordReader& reader);
// Whether the file holds all of record `number`'s 80 characters (a cut file does not).
bool recordWhole(const RecordReader& reader, long number);

// Creates a file written front to back in 11-byte records; it replaces the old one when closed,
// flushed to disk first (a result) or not (`WriteMode::scratchReplace`: the working file). With
// `copy`, every byte written is also kept there (emptied first).
bool openRecordWriter(Converter& converter, RecordWriter& writer, const std::string& dosName,
                      WriteMode mode = WriteMode::safeReplace, std::string* copy = nullptr);
// Appends whole records (each line with its CR LF) as they are.
void appendRecordBytes(Converter& converter, RecordWriter& writer, std::string_view bytes,
                       long records);
// Appends `count` whole records (11 bytes each, CR LF included) as appendRecord would one by one:
// the block goes to the file before the same record, and `written` counts each record as it goes
// in (a failing block write finds it as it would).
void appendRecordRun(Converter& converter, RecordWriter& writer, const char* bytes, long count,
                     long& written);
// Appends one 9-character line and its CR LF.
void appendRecord(Converter& converter, RecordWriter& writer, std::string_view line);
// Whether appending `bytes` more first sends the held block to the file.
bool sendsBlock(const RecordWriter& writer, std::size_t bytes);
void closeRecordWriter(Converter& converter, RecordWriter& writer);

// The file the next failure concerns: the one about to be read or written.
void noteActiveFile(Converter& converter, std::string_view dosName, bool writing);

// The number of records of a file of `size` bytes: the nearest whole number, halves to even.
long recordsForSize(long size, int recordLength);
