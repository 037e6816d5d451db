// Placeholder definitions; replaced by the real ones.
#include "platform/files.h"
#include <type_traits>

ResolvedName resolveDosName(const Files&, std::string_view, bool) { return {}; }
bool openInput(Platform&, InputFile&, std::string_view) { return false; }
bool atEnd(InputFile&) { return false; }
bool readLineBytes(Platform&, InputFile&, std::string&) { return false; }
std::string readByteCount(Platform&, InputFile&, std::size_t) { return {}; }
void closeInput(InputFile&) {}
bool readWholeFile(Platform&, std::string_view, std::string&) { return false; }
bool openOutput(Platform&, OutputFile&, std::string_view, WriteMode) { return false; }
bool writeBytes(Platform&, OutputFile&, std::string_view) { return false; }
bool writeLine(Platform&, OutputFile&, std::string_view) { return false; }
bool closeOutput(Platform&, OutputFile&) { return false; }
void abandonOutput(OutputFile&) {}
bool openRecordFile(Platform&, RecordFile&, std::string_view, int, bool) { return false; }
bool readRecord(Platform&, RecordFile&, long, std::string&) { return false; }
bool writeRecord(Platform&, RecordFile&, long, std::string_view) { return false; }
long recordCount(const RecordFile&) { return 0; }
void closeRecordFile(RecordFile&) {}
bool removeFile(Platform&, std::string_view) { return false; }
bool fileExists(const Platform&, std::string_view) { return false; }
bool matchDirectory(Platform&, std::string_view, std::vector<DirectoryEntry>&) { return false; }
void listDirectory(Platform&, std::string_view) {}
