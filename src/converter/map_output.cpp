#include "converter/map_output.h"

#include <cmath>
#include <cstdio>

#include "converter/record_io.h"
#include "converter/utm.h"
#include "map/number_text.h"

std::string headerNumberLine(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.*f,", decimals, static_cast<double>(value));
  return text;
}

std::array<std::string, HeaderRecords> mapHeaderLines(const MapBox& box, float mapRadius,
                                                      float centreLat, float centreLon,
                                                      std::string_view workName) {
  const MapFrame frame = mapFrameFor(box, mapRadius, centreLat, centreLon);
  std::string nameLine = "*" + std::string(workName.substr(0, 8));
  nameLine.resize(WorkLineLength, ' ');
  return {headerNumberLine(frame.originLat, 4),
          headerNumberLine(frame.originLon, 4),
          headerNumberLine(frame.pixelsPerDegree, 2),
          headerNumberLine(frame.mapCentreLat, 4),
          headerNumberLine(frame.mapCentreLon, 4),
          headerNumberLine(frame.mapRange, 4),
          "0,Reservd",
          nameLine};
}

std::string featureNameLine(int colour, std::string_view name) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d,", colour);
  std::string line = text;
  line.append(name.substr(0, 6));
  line.resize(WorkLineLength, ' ');
  return line;
}

std::string pointLine(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "%4d,%4d", x, y);
  return text;
}

bool pointFits(int x, int y) {
  return x >= -999 && x <= 9999 && y >= -999 && y <= 9999;
}

int leadingNumber(std::string_view line) {
  return static_cast<int>(std::lround(readNumber(line)));
}

int lastThreeColumns(std::string_view line) {
  if (line.size() < 3) return 0;
  return static_cast<int>(std::lround(readNumber(line.substr(line.size() - 3))));
}

std::string mapFileBase(const ConverterRun& run, const GridMap& grid) {
  // A single map's blank tag adds nothing to the file names.
  return run.mapCount == 1 ? run.resultName : grid.mapName;
}

void startMapFile(Converter& converter, int k) {
  const GridMap& grid = converter.maps[static_cast<std::size_t>(k - 1)];
  MapProgress& map = converter.map;
  map.mapIndex = k;
  map.mapName = grid.mapName;
  const std::string base = mapFileBase(converter.run, grid);
  map.datName = base + ".dat";
  map.mapFileName = base + ".map";
  map.mapCentreLat = grid.mapCentreLat;
  map.mapCentreLon = grid.mapCentreLon;
  if (converter.frame.zoneSet) {
    const UtmPosition centre =
        utmForward(map.mapCentreLat, map.mapCentreLon, converter.frame.centralMeridian);
    converter.frame.centreEasting = centre.easting;
    converter.frame.centreNorthing = centre.northing;
  }
  closeRecordWriter(converter, converter.temp);
  openRecordWriter(converter, converter.temp, WorkFileName);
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
  if (openRecordReader(converter, reader, mapFileName, WorkRecordLength)) {
    const float scale = converter.box.screenXScale;
    int colour = 15;
    float lastX = 0, lastY = 0;
    long r = HeaderRecords + 1;
    while (r < recordCount) {
      const std::string line(recordAt(converter, reader, r, WorkLineLength));
      if (line == MarkerLine) {
        colour = leadingNumber(recordAt(converter, reader, r + 1, WorkLineLength));
        const std::string first(recordAt(converter, reader, r + 2, WorkLineLength));
        lastX = static_cast<float>(leadingNumber(first)) * scale;
        lastY = static_cast<float>(lastThreeColumns(first));
        plotPoint(display, lastX, lastY, colour);
        r += 3;
        continue;
      }
      const int x = leadingNumber(line);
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
