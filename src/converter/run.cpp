#include "converter/run.h"

#include "converter/chaining_and_thinning.h"
#include "converter/dlg_scan.h"
#include "converter/failure_report.h"
#include "converter/map_output.h"
#include "converter/questions_and_grid.h"

void makeOneMap(Converter& converter, int k) {
  Platform& platform = converter.platform;
  MapProgress& map = converter.map;
  clearScreen(platform.display);
  startMapFile(converter, k);
  map.linesWritten = MapHeaderLines;
  map.segmentCount = 0;
  map.chainCount = 0;
  map.datRecords = 0;
  converter.segmentTable[1] = MapHeaderLines + 1;
  map.startTime = timeOfDayText(platform);
  scanDlgFiles(converter);
  finishMap(converter);
}

void holdConverterDrawing(Platform& platform) {
  // The run draws every point it takes; nobody sees most of it before the next map clears it.
  platform.display.holdDrawing = true;
}

void makeMaps(Converter& converter) {
  // Each map's ".dat" and ".map" are flushed before their renames; their directory once, when
  // the run ends.
  withHeldDirectorySyncs(converter.platform, [&converter] {
    for (int k = 1; k <= converter.run.mapCount; ++k) makeOneMap(converter, k);
  });
}

void runConverter(Converter& converter) {
  converter.platform.errors.handler = [&converter](int number) { reportFailure(converter, number); };
  holdConverterDrawing(converter.platform);
  askRunQuestions(converter);
  makeMaps(converter);
}
