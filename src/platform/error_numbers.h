#pragma once
// Error numbers the file and device layer reports to the program's installed error handler.
constexpr int SyntaxErrorNumber = 2;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadFileName = 64;
constexpr int SerialDeviceUnavailable = 68;
constexpr int CommBufferOverflow = 69;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathNotFound = 76;

// The error number for a host errno value (ENOENT -> 53, ENOTDIR -> 76, EACCES/EROFS -> 70, ...).
int errorNumberForErrno(int hostErrno);
// What an error number means, in a few lower-case words ("path not found"), for the one line a
// program writes to standard error when a failure ends it.
const char* errorMeaning(int number);
