/*
 * Turns a map's box and centre into its eight header lines, starts the work file for one map of
 * the grid, and draws a finished map file on the screen. The box and centre become a MapFrame, the
 * frame becomes text lines, and startMapFile appends those to the "temp" writer. What it stores in
 * converter.map describes the current map, so converter.maps, converter.box and converter.run must
 * be filled before a map is started.
 */
#include "converter/map_output.h"

#include <cmath>

#include "converter/record_io.h"
#include "converter/utm.h"
#include "map/number_text.h"

std::array<std::string, MapHeaderLines> fixedHeaderLines(const MapFrame& frame,
                                                        std::string_view workName) {
  // The order is that of the header in the file; the pixels per degree get 2 decimals, the other
  // numbers 4.
  return {headerNumberLine(frame.originLat, 4),
          headerNumberLine(frame.originLon, 4),
          headerNumberLine(frame.pixelsPerDegree, 2),
          headerNumberLine(frame.mapCentreLat, 4),
          headerNumberLine(frame.mapCentreLon, 4),
          headerNumberLine(frame.mapRange, 4),
          std::string(FixedReservedLine),
          workNameLine(workName)};
}

std::array<std::string, MapHeaderLines> mapHeaderLines(const MapBox& box, float mapRadius,
                                                      float centreLat, float centreLon,
                                                      std::string_view workName) {
  return fixedHeaderLines(mapFrameFor(box, mapRadius, centreLat, centreLon), workName);
}

std::string mapFileBase(const ConverterRun& run, const GridMap& grid) {
  // A single map's blank tag adds nothing to the file names.
  return run.mapCount == 1 ? run.resultName : grid.mapName;
}

void startMapFile(Converter& converter, int k) {
  // k counts from 1 and the list from 0, so k must lie between 1 and the number of planned maps.
  const GridMap& grid = converter.maps[static_cast<std::size_t>(k - 1)];
  MapProgress& map = converter.map;
  map.mapIndex = k;
  map.mapName = grid.mapName;
  const std::string base = mapFileBase(converter.run, grid);
  map.datName = base + ".dat";
  map.mapFileName = base + ".map";
  map.mapCentreLat = grid.mapCentreLat;
  map.mapCentreLon = grid.mapCentreLon;
  moveUtmFrameCentre(converter.frame, map.mapCentreLat, map.mapCentreLon);
  // Closing sends out the lines still held from the map before; opening resets the writer's count
  // of held bytes, so without this they would be lost. A writer that is not open is left alone.
  closeRecordWriter(converter, converter.temp);
  // Scratch: chaining reads it back at once, and nothing needs it after a power cut.
  openRecordWriter(converter, converter.temp, WorkFileName, WriteMode::scratchReplace,
                   &converter.tempBytes);
  // The header also lands in converter.tempBytes, cleared by the opening, so that copy begins with
  // the same lines as the file.
  for (const std::string& line :
       mapHeaderLines(converter.box, converter.run.mapRadius, map.mapCentreLat, map.mapCentreLon,
                      grid.mapName + ".dat"))
    appendRecord(converter, converter.temp, line);
}

void showThinnedMap(Converter& converter, const std::string& mapFileName, long recordCount) {
  Display& display = converter.platform.display;
  printText(display, "Hit any key to see the thinned map as it will appear in VIKO", true);
  waitKey(converter.platform);
  clearScreen(display);
  RecordReader reader;
  if (openRecordReader(converter, reader, mapFileName, FixedRecordLength)) {
    const float scale = converter.box.screenXScale;
    int colour = 15;
    float lastX = 0, lastY = 0;
    // Records count from 1, so drawing starts at record 9, right after the header.
    long r = MapHeaderLines + 1;
    while (r < recordCount) {
      // Each record is read where it lies, and used before the next one is asked for.
      const std::string_view line = recordAt(converter, reader, r, FixedLineLength);
      // A feature starts with three records: the marker, the colour and the first point. That
      // point is plotted without a line, so nothing joins it to the feature before. Only x is
      // scaled; y is used as stored.
      if (line == FixedFeatureStartLine) {
        colour = leadingNumber(recordAt(converter, reader, r + 1, FixedLineLength));
        const std::string_view first = recordAt(converter, reader, r + 2, FixedLineLength);
        lastX = static_cast<float>(leadingNumber(first)) * scale;
        lastY = static_cast<float>(lastThreeColumns(first));
        plotPoint(display, lastX, lastY, colour);
        r += 3;
        continue;
      }
      const int x = leadingNumber(line);
      // A record whose x reads as 0 is passed over and the last point stays, so the next line
      // starts from there.
      if (x != 0) {
        const float screenX = static_cast<float>(x) * scale;
        const float screenY = static_cast<float>(lastThreeColumns(line));
        drawLine(display, lastX, lastY, screenX, screenY, colour);
        lastX = screenX;
        lastY = screenY;
      }
      ++r;
    }
    closeRecordReader(reader);
  }
  waitKey(converter.platform);
}
