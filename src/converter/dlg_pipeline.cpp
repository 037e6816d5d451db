/*
 * Turns one set of answers into map files without asking questions. convertDlg rejects bad answers
 * with status 1 before a platform exists, then has runProgram call runConverterFrom, which stores
 * the answers in the converter's run state and makes the maps. A nonzero status returns the
 * converter's failure line and no file names.
 */
#include "converter/dlg_pipeline.h"

#include <cmath>
#include <memory>

#include "converter/dlg_listing.h"
#include "converter/failure_report.h"
#include "converter/map_output.h"
#include "converter/questions_and_grid.h"
#include "converter/run.h"

std::string checkDlgAnswers(const DlgAnswers& answers) {
  if (answers.resultName.empty()) return "the result name is empty";
  if (answers.mapCount != 1 && answers.mapCount != 4 && answers.mapCount != 9)
    return "the number of maps must be 1, 4 or 9";
  // The negated comparisons also reject NaN. A latitude of exactly 90 is refused, while a
  // longitude of exactly 180 or -180 passes.
  if (!(std::fabs(answers.centreLat) < 90) || !(std::fabs(answers.centreLon) <= 180))
    return "the map centre names no place";
  if (!(answers.radius > 0) ||
      !radiusFitsMapFile(answers.radius, answers.centreLat, answers.centreLon))
    return "the radius does not fit the map file (above .1, below 952 miles)";
  return "";
}

void runConverterFrom(Converter& converter, const DlgAnswers& answers) {
  // The handler holds a reference, so the converter must outlive any error raised on this
  // platform.
  converter.platform.errors.handler = [&converter](int number) { reportFailure(converter, number); };
  holdConverterDrawing(converter.platform);
  ConverterRun& run = converter.run;
  run.answered = true;
  run.dlgPath = answers.dlgPath.empty() ? DefaultDlgPath : answers.dlgPath;
  run.recordLength = answers.unblocked ? FtpRecordLength : CdRecordLength;
  run.resultName = answers.resultName;
  run.enteredCentreLat = answers.centreLat;
  run.enteredCentreLon = answers.centreLon;
  converter.map.mapCentreLat = run.enteredCentreLat;
  converter.map.mapCentreLon = run.enteredCentreLon;
  converter.frame = UtmFrame{};
  // The order matters from here: detail level and map radius derive from entryRadius, and the box
  // from mapRadius.
  run.entryRadius = std::fabs(answers.radius);
  run.detailPrefix = answers.detailPrefix;
  run.detailLevel = detailLevelFor(run.entryRadius, run.detailPrefix);
  run.mapRadius = mapRadiusFor(run.entryRadius);
  listDlgFiles(converter);
  converter.box = computeMapBox(run.mapRadius, run.enteredCentreLat);
  run.mapCount = answers.mapCount;
  planMapGrid(converter);
  // Selected after listDlgFiles, which switches the display to the text screen.
  useGraphicsScreen(converter.platform.display);
  makeMaps(converter);
}

DlgRunOutcome convertDlg(const DlgAnswers& answers, const std::string& outputDirectory) {
  DlgRunOutcome outcome;
  outcome.failure = checkDlgAnswers(answers);
  if (!outcome.failure.empty()) {
    outcome.status = 1;
    return outcome;
  }
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(outputDirectory);
  // The converter's tables are large; keep them off the stack.
  auto converter = std::make_unique<Converter>(*platform);
  outcome.status = runProgram(*platform, [&](Platform&) { runConverterFrom(*converter, answers); });
  if (outcome.status != 0) {
    outcome.failure = converter->failureLine;
    return outcome;
  }
  // Reached only with status 0, so mapFiles names one path per planned map, in the order of maps.
  for (const GridMap& map : converter->maps) {
    const std::string name = mapFileBase(converter->run, map) + ".map";
    outcome.mapFiles.push_back(resolveDosName(platform->files, name, true).hostPath);
  }
  return outcome;
}
