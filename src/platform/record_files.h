#pragma once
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
void closeRecordFile(RecordFile& file);
