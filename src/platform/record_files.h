#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct Platform;

// Files of fixed-length records addressed by record number (1-based). A missing file is created;
// one that may only be read is opened for reading. A short last record reads padded with blanks;
// a record wholly past the end is input past end (62).
struct RecordFile {
  int fd = -1;
  std::string dosName;
  int recordLength = 0;
};
bool openRecordFile(Platform& platform, RecordFile& file, std::string_view dosName,
                    int recordLength, bool truncate);
bool readRecord(Platform& platform, RecordFile& file, long number, std::string& bytes);
bool writeRecord(Platform& platform, RecordFile& file, long number, std::string_view bytes);
long recordCount(const RecordFile& file);
// The open file's size in bytes; false after the error went to the handler.
bool recordFileSize(Platform& platform, const RecordFile& file, long& size);
// Reads up to `length` bytes from `offset` into `into`; `got` falls short only at the end of the
// file. False after the error went to the handler.
bool readRecordBytes(Platform& platform, const RecordFile& file, long offset, char* into,
                     std::size_t length, std::size_t& got);
// Reads the file's first `size` bytes in one go, reporting nothing: false when it cannot, and a
// pending read fault is left for the reads that follow.
bool readRecordFileWhole(const Platform& platform, const RecordFile& file, char* into,
                         std::size_t size);
// Maps the open file's `size` bytes, shared (writes through the file show through); writable
// too with `forUpdate` when the file is open for writing, which `writable` tells. Null when it
// cannot be mapped or a read fault is pending (the reads then go to the file, which takes it).
char* mapRecordFile(const Platform& platform, const RecordFile& file, long size, bool forUpdate,
                    bool& writable);
void unmapRecordFile(const char* bytes, long size);
void closeRecordFile(RecordFile& file);
