#include "converter/failure_report.h"

#include "converter/progress_line.h"
#include "converter/record_io.h"
#include "map/number_text.h"

namespace {
constexpr long FirstCornerRecord = 11;
constexpr long LastCornerRecord = 14;

// The one line for standard error: the number, its meaning and the name involved.
std::string failureLineFor(const Converter& converter, int errorNumber) {
  // The converter's own arithmetic and table failures concern the DLG file being read.
  const bool ownFailure = errorNumber == OverflowErrorNumber || errorNumber == IndexErrorNumber ||
                          errorNumber == DivisionByZeroErrorNumber ||
                          errorNumber == RecordNumberErrorNumber;
  std::string name = converter.activeName;
  if ((ownFailure || name.empty()) && !converter.map.currentFile.empty())
    name = converter.run.dlgPath + "\\" + converter.map.currentFile;
  if (name.empty()) name = converter.run.dlgPath;
  const char* meaning = converter.fileEndsEarly ? "file ends early" : errorMeaning(errorNumber);
  return "error " + std::to_string(errorNumber) + ", " + meaning + ": " + name;
}

// Keys typed before a failure page appeared (answers to questions never asked) would close it
// unread: only a key typed at the page ends it. Closing the window ends the run as that key does,
// with the failure's status.
void waitAtFailurePage(Platform& platform, int status) {
  try {
    waitKeyAfterTypeAhead(platform);
  } catch (const ProgramExit& exit) {
    if (exit.status == 0) throw ProgramExit{status};
    throw;
  }
}

}  // namespace

void endProgram(Converter& converter, int status) {
  Platform& platform = converter.platform;
  if (someoneWatches(platform) && !converter.run.answered && status != 0) {
    waitAtFailurePage(platform, status);
  }
  throw ProgramExit{status};
}

void reportNoData(Converter& converter) {
  Display& display = converter.platform.display;
  const ConverterRun& run = converter.run;
  const MapProgress& map = converter.map;
  clearScreen(display);
  printText(display, " Oops! None of the files in " + run.dlgPath, true);
  printText(display,
            "contained any data points within " + paddedNumberText(run.mapRadius) +
                " nautical miles",
            true);
  printText(display,
            "of your map center of " + paddedNumberText(map.mapCentreLat) + " N and " +
                paddedNumberText(map.mapCentreLon) + " W",
            true);
  printText(display, "Get the right files from CD or recenter the VIKO map", true);
  // What ended the run; the failure report that follows when there is no file keeps it.
  const std::string found =
      run.dlgFiles.empty() ? "no DLG file in " : "no data within the map box in the files of ";
  converter.failureLine = found + run.dlgPath + ": nothing written for " + map.mapFileName;
  printText(display, "", true);
  printText(display, "In the last file examined the four corners of the grid were:", true);
  // With no file at all there is nothing to open: that is a missing file.
  if (run.dlgFiles.empty()) {
    reportError(converter.platform, FileNotFound);
    throw ProgramExit{1};
  }
  // The last file examined: files not in the DLG layout were passed over unread, so their lines
  // are no corners.
  const std::string last = map.lastDlgFile.empty() ? run.dlgFiles.back() : map.lastDlgFile;
  RecordReader reader;
  converter.map.currentFile = last;
  if (openRecordReader(converter, reader, run.dlgPath + "\\" + last, run.recordLength)) {
    for (long r = FirstCornerRecord; r <= LastCornerRecord; ++r)
      printText(display, std::string(recordAt(converter, reader, r, DlgFieldWidth)), true);
    closeRecordReader(reader);
  }
  printText(display, "", true);
  printText(display, "Hit any key to STOP", true);
  if (!run.answered) waitAtFailurePage(converter.platform, 1);
  throw ProgramExit{1};
}

void reportFileEndsEarly(Converter& converter) {
  flushProgress(converter);
  Display& display = converter.platform.display;
  if (display.cursorColumn != 1) printText(display, "", true);
  printText(display, converter.map.currentFile + ": file ends early", true);
  converter.fileEndsEarly = true;
  reportError(converter.platform, InputPastEnd);
  throw ProgramExit{1};  // a handler that returns still ends the run here
}

void reportFailure(Converter& converter, int errorNumber) {
  // A failure while reporting one cannot be reported again.
  if (converter.failing) throw ProgramExit{1};
  converter.failing = true;
  // A run ended by finding no data has said so already.
  if (converter.failureLine.empty()) converter.failureLine = failureLineFor(converter, errorNumber);
  flushProgress(converter);
  Display& display = converter.platform.display;
  const ConverterRun& run = converter.run;
  const MapProgress& map = converter.map;
  const auto padded = [](double value) { return paddedNumberText(static_cast<float>(value)); };
  // A report that comes in the middle of a line (the progress line) starts on the next one.
  if (display.cursorColumn != 1) printText(display, "", true);
  printText(display, "Unrecoverable error " + padded(errorNumber) + " has occurred!", true);
  printText(display, "Input variables", true);
  printText(display, "Path- " + run.dlgPath, true);
  printText(display, "lat0 -" + padded(map.mapCentreLat), true);
  printText(display, "long0-" + padded(map.mapCentreLon), true);
  printText(display, "Radius-" + padded(run.mapRadius), true);
  printText(display, "Status pointers", true);
  // A failed write concerns the file being written, not the DLG file read last.
  printText(display, "file- " + (converter.activeWriting ? converter.activeName : map.currentFile),
            true);
  printText(display, "Line segements extracted " + padded(map.segmentCount), true);
  printText(display, "Points extracted " + padded(static_cast<double>(map.linesWritten)), true);
  printText(display, "File record number " + padded(static_cast<double>(map.currentRecord)), true);
  printText(display, "Do a screen dump to printer so author can de-bug", true);
  endProgram(converter, 1);
}
