#pragma once
// The whole DLG-to-map run from answers given beforehand (for scripts and other programs): no
// questions, no pauses, the same files as VORLANE writes when it is given the same answers.
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/map_grid.h"

struct DlgAnswers {
  std::string dlgPath;      // the DLG directory: a host path or a DOS name
  std::string resultName;   // as typed for the result name (".map" is added; for 4 or 9 maps the
                            // grid name of 6 characters and the tag: "EAST__nw.map")
  float centreLat = 0;      // degrees north
  float centreLon = 0;      // degrees, east-positive (76.6 W is -76.6)
  float radius = 0;         // nautical miles
  int detailPrefix = 0;     // +1 for a radius typed with "+" (more detail), -1 with "-", else 0
  int mapCount = 1;         // 1, 4 or 9
  bool unblocked = false;   // 80-byte records without CR LF
};

// Empty when VORLANE would take the answers, else a one-line reason.
std::string checkDlgAnswers(const DlgAnswers& answers);

// Runs the converter on `converter` from the answers (checked beforehand): the DLG listing, the
// grid, then every map. Installs the failure report as the error handler; a failure ends in
// ProgramExit, as in VORLANE.
void runConverterFrom(Converter& converter, const DlgAnswers& answers);

struct DlgRunOutcome {
  int status = 0;                     // 0: every map written; else VORLANE's exit status
  std::string failure;                // one line when it failed ("error 76, path not found: /x")
  std::vector<std::string> mapFiles;  // host paths of the ".map" files written, in grid order
};
// Runs the converter headless in `outputDirectory`: its working files ("temp", the ".dat" files)
// and the maps are written there.
DlgRunOutcome convertDlg(const DlgAnswers& answers, const std::string& outputDirectory);
