/*
 * Asks the user for the data path, record length, result name, centre, radius and number of maps,
 * and derives from the answers what the rest of the run needs. The answers go into converter.run;
 * from them come the detail level, the map box and the list of map centres in converter.maps.
 * Order matters: the centre is needed to check the radius, the radius gives the box, and the box
 * must exist before the grid is planned. An entry that cannot be used is asked again, while the
 * radius warnings only inform.
 */
#include "converter/questions_and_grid.h"

#include <array>
#include <cmath>

#include "converter/dlg_listing.h"
#include "converter/failure_report.h"
#include "converter/map_output.h"
#include "map/number_text.h"

namespace {

// Radii (nautical miles) where the detail changes: beyond 16 the 1:100,000 data is too dense for
// one map; from 8 on only the main roads, above 2 the class 209 roads too; up to 2 every road.
constexpr float LargestSuitedRadius = 16;
constexpr float MainRoadsRadius = 8;
constexpr float AllRoadsRadius = 2;
constexpr float MaxCentreLatitude = 90;    // refused from here on
constexpr float MaxCentreLongitude = 180;  // refused beyond

void printLines(Display& display, std::initializer_list<const char*> lines) {
  for (const char* line : lines) printText(display, line, true);
}

void waitForAnyKey(Converter& converter) {
  printText(converter.platform.display, "Hit any key to continue", true);
  waitKey(converter.platform);
}

// One kind is asked for, so the answer is the first and only element used.
std::string enterText(Converter& converter, const char* prompt) {
  return enterValues(converter.platform, prompt, {ValueKind::text})[0].text;
}

// A centre coordinate typed as degrees and minutes, "dd,mm.m": a latitude d + m / 60, or a
// longitude -(abs(d) + m / 60), always taken as west. A value that names no place (a latitude of
// 90 or more, a longitude beyond 180) is asked again like a malformed entry: near the pole no map
// box fits the map files' 8-column numbers.
float enterCentreCoordinate(Converter& converter, const char* prompt, bool longitude) {
  // Typing 39,30 for a latitude gives 39.5; typing 76,30 for a longitude gives -76.5, and so does
  // -76,30. The limits are tested on the absolute value because longitudes come out negative. A
  // longitude of exactly 180 passes, a latitude of exactly 90 does not.
  for (;;) {
    const std::vector<EnteredValue> values =
        enterValues(converter.platform, prompt, {ValueKind::number, ValueKind::number});
    const float value = centreCoordinate(static_cast<float>(values[0].number),
                                         static_cast<float>(values[1].number), longitude);
    if (longitude ? std::fabs(value) <= MaxCentreLongitude : std::fabs(value) < MaxCentreLatitude)
      return value;
    printText(converter.platform.display, "Redo from start", true);
  }
}

}  // namespace

// Expects the radius without its sign, which lives on in detailPrefix. Exactly 16 miles gives no
// warning, but exactly 2 does. A minus prefix silences the small-radius warning, since it already
// takes the level one step below the maximum.
RadiusWarning radiusWarningFor(float entryRadius, int detailPrefix) {
  if (entryRadius > LargestSuitedRadius) return RadiusWarning::tooLarge;
  if (entryRadius <= AllRoadsRadius && detailPrefix != -1) return RadiusWarning::tooSmall;
  return RadiusWarning::none;
}

// The radius picks a starting level, the prefix moves it by one step, and the result is then
// limited to the valid range. With levels 209 to 211, a radius of 5 starts at 210 and a plus makes
// it 211; a radius of 8 with a minus would be 208 and is raised to 209. The boundaries lean
// outwards: exactly 2 still gets 211, and exactly 8 already gets 209.
int detailLevelFor(float entryRadius, int detailPrefix) {
  int level = MaximumDetailLevel;
  if (entryRadius >= MainRoadsRadius) level = MinimumDetailLevel;
  else if (entryRadius > AllRoadsRadius) level = MinimumDetailLevel + 1;
  level += detailPrefix;
  if (level > MaximumDetailLevel) level = MaximumDetailLevel;
  if (level < MinimumDetailLevel) level = MinimumDetailLevel;
  return level;
}

int detailPrefixOf(const std::string& radiusText) {
  // The first character as typed: a blank before the sign makes no prefix, though the number's
  // value still reads past it.
  if (radiusText.starts_with('+')) return 1;
  if (radiusText.starts_with('-')) return -1;
  return 0;
}

// Rather than working out limits, this builds the real header lines for all 14 maps of the three
// grid sizes and checks their length, so it follows the number format by itself. Outer maps have
// other centres and origins than the middle one, so a radius may fit a single map and still fail
// for a grid. The names passed are placeholders, because the result depends on the numbers. At the
// upper end, 952 miles becomes a map radius of 999.6, while 953 becomes 1000.65, one digit longer.
bool radiusFitsMapFile(float entryRadius, float centreLat, float centreLon) {
  const float mapRadius = mapRadiusFor(entryRadius);
  // Written as a negated comparison so that a NaN is refused along with zero, before a box is
  // computed from it.
  if (!(mapRadius > 0)) return false;
  const MapBox box = computeMapBox(mapRadius, centreLat);
  // The pixels per degree are a whole number, so below 1 means no usable scale is left; an
  // infinite or NaN scale is refused here too, before it is formatted.
  if (!std::isfinite(box.pixelsPerDegree) || box.pixelsPerDegree < 1) return false;
  // The grid is not chosen yet: every map of every grid must fit.
  for (int count : {1, 4, 9})
    for (const GridMap& map : gridMaps(centreLat, centreLon, "", box, count))
      for (const std::string& line :
           mapHeaderLines(box, mapRadius, map.mapCentreLat, map.mapCentreLon, ".dat"))
        if (line.size() != FixedLineLength) return false;
  return true;
}

// Needs entryRadius and detailPrefix to be set. A warning waits for a key and then goes on with
// the same radius; the level is computed in every case.
void chooseDetailLevel(Converter& converter) {
  Display& display = converter.platform.display;
  ConverterRun& run = converter.run;
  switch (radiusWarningFor(run.entryRadius, run.detailPrefix)) {
    case RadiusWarning::tooLarge:
      clearScreen(display);
      printLines(display, {"", "The 100K CD is not recommended for maps bigger than",
                           "16 miles. Use the 2Meg CD instead.  The code will proceed",
                           "but be warned that it may crash", ""});
      waitForAnyKey(converter);
      break;
    case RadiusWarning::tooSmall:
      clearScreen(display);
      printLines(display,
                 {"", "   You have chosen a map size that will result in an attempt",
                  "to extract all possible road data.  Depending on the density",
                  "of map data in the area of interest, this may result in a ",
                  "in a program crash or a map that is thinned down too much",
                  "to be useful.  In this case your options are to increase the",
                  "map radius to more than 2 miles and live with the lack of class",
                  "4 streets or sub-divide the region of interest into four 1 mile",
                  "radius maps. A third alternative is to use a negative map radius.",
                  " This will lower level of detail by one step.",
                  "If USGS had used the same attribute coding as with 2meg CD, ",
                  "we might have been able to be more selective in choosing",
                  "features for the 100k CD based VIKO maps", ""});
      waitForAnyKey(converter);
      break;
    case RadiusWarning::none: break;
  }
  run.detailLevel = detailLevelFor(run.entryRadius, run.detailPrefix);
}

// Needs the result name, the entered centre and converter.box, which planMapGrid reads once the
// count is known. In the diagram, a string is split where a hexadecimal escape is followed by a
// letter from a to f: written together, "\xC4C" would be read as one escape with three digits.
void chooseMapGrid(Converter& converter) {
  Display& display = converter.platform.display;
  ConverterRun& run = converter.run;
  clearScreen(display);
  printLines(display,
             {"This version of VORLANE offers the user the option of producing",
              "one, four or nine maps in one session.  If more than one map is",
              "produced the pauses in the program are skipped.  The letter 'C'",
              "in the diagrams below are the user input map center coordinates.",
              "For multiple maps, the first 6 letters of the file name are used",
              "and a tag indicating the grid is appended to the file name. The ",
              "tags are shown in the diagrams. ", "", "      1       4         9"});
  // Single-line box characters of code page 437.
  printLines(display,
             {"    \xDA\xC4\xC4\xC4\xBF  \xDA\xC4\xC4\xC2\xC4\xC4\xBF  "
              "\xDA\xC4\xC4\xC2\xC4\xC4\xC2\xC4\xC4\xBF",
              "    \xB3 C \xB3  \xB3nw\xB3ne\xB3  \xB3nw\xB3nn\xB3ne\xB3",
              "    \xC0\xC4\xC4\xC4\xD9  \xC3\xC4\xC4" "C" "\xC4\xC4\xB4  "
              "\xC3\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xB4",
              "           \xB3sw\xB3se\xB3  \xB3ww\xB3" "cc" "\xB3" "ee\xB3",
              "           \xC0\xC4\xC4\xC1\xC4\xC4\xD9  \xC3\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xB4",
              "                    \xB3sw\xB3ss\xB3se\xB3",
              "                    \xC0\xC4\xC4\xC1\xC4\xC4\xC1\xC4\xC4\xD9"});
  for (;;) {
    printText(display,
              "Press the key corresponing to the number of maps to be made (1,4 or 9)", true);
    const std::string key = waitKey(converter.platform);
    // The whole key text is compared, so a longer text that merely begins with one of these digits
    // is refused. After this test the first character is a digit, and subtracting '0' turns "4"
    // into 4.
    if (key == "1" || key == "4" || key == "9") {
      run.mapCount = key[0] - '0';
      break;
    }
    printText(display, "That's not an acceptable answer!", true);
    printText(display, "Try it again", true);
  }
  planMapGrid(converter);
}

void planMapGrid(Converter& converter) {
  ConverterRun& run = converter.run;
  // The grid is built from the name as typed, before it is cut below. A single map therefore keeps
  // its full name, and for 4 or 9 maps the run's name is shortened to match the grid.
  converter.maps = gridMaps(run.enteredCentreLat, run.enteredCentreLon, run.resultName,
                            converter.box, run.mapCount);
  if (run.mapCount != 1) run.resultName = gridResultName(run.resultName);
}

void askRunQuestions(Converter& converter) {
  Platform& platform = converter.platform;
  Display& display = platform.display;
  ConverterRun& run = converter.run;
  useTextScreen(display);
  clearScreen(display);
  printLines(display,
             {"Making VIKO maps from the 100000:1 CD DLG CD",
              "is a two step process. If you got to this step,",
              "you should have already unpacked and copied the",
              "map files of interest from the CD to a working",
              "directory on your hard disk following the ",
              "instructions found with the CD documentation. ", "",
              "You may have downloaded the map data from the ftp site and",
              "unzipped the files as an alternative method. These files",
              "do not have the cr/lf at the end of each record.  They",
              "cannot be viewed conveniently as is the case with the CD files", "",
              "Remember the path to this working directory to which",
              "you copied the files. Only the files that will ",
              "be used to make VIKO maps should be in this hard",
              "drive sub-directory. Otherwise this program", "will crash. ", ""});
  const std::string path = enterText(converter, "What is path to map files (defalut is c:\\dlg)");
  run.dlgPath = path.empty() ? DefaultDlgPath : path;
  clearScreen(display);
  printText(display, "File path  is " + run.dlgPath, true);
  // The CD length is the default, so any key other than y or Y keeps it.
  run.recordLength = CdRecordLength;
  printLines(display, {"The correct answer to the following question",
                       "if you are using the CD is NO (type n or N)",
                       "If the data files are from the ftp site, are",
                       "they still unblocked (Y/N)?"});
  const std::string key = waitKey(platform);
  if (key == "y" || key == "Y") {
    run.recordLength = FtpRecordLength;
    printText(display, "80 byte ftp unblocked record length will be used", true);
  }
  // An empty name would give a single map the files ".dat" and ".map", hidden or refused by the
  // file system: the question is asked again.
  do {
    run.resultName = enterText(converter, "Enter a file name for results (.map) will be added ");
  } while (run.resultName.empty());
  run.enteredCentreLat = enterCentreCoordinate(
      converter, "Enter latitude of map center in degrees & minutes (dd,mm.m) ", false);
  run.enteredCentreLon = enterCentreCoordinate(
      converter, "Enter longitude of map center in degrees & minutes (dd,mm.m) ", true);
  // The current map's centre begins as the entered one; startMapFile replaces it with the centre
  // of each map it starts.
  converter.map.mapCentreLat = run.enteredCentreLat;
  converter.map.mapCentreLon = run.enteredCentreLon;
  printLines(display, {"", "You are about to enter the radius of your map",
                       "This radius determines the level of detail in the map",
                       "Prefix your value with a minus (-) sign for less detail than the default",
                       "Prefix your value with a plus (+) sign for more detail than the default"});
  std::string radiusText;
  for (;;) {
    radiusText = enterText(converter, "Enter map radius in nautical miles ");
    // The sign is dropped here and kept in radiusText, where it later selects the detail. The
    // centre must already be known, because the header numbers depend on it.
    if (radiusFitsMapFile(std::fabs(static_cast<float>(readNumber(radiusText))),
                          run.enteredCentreLat, run.enteredCentreLon))
      break;
    // Such a radius would break the fixed-width lines of the map files.
    printText(display, "That radius does not fit the map file (above .1, below 952 miles)", true);
  }
  // Sets the UTM frame back to its defaults, so that nothing from earlier use carries over into
  // this run.
  converter.frame = UtmFrame{};
  // Read in the same way as in the check above, so the radius stored is the one that passed.
  // Typing -1.5 gives a radius of 1.5 and a prefix of -1, which means level 210 and no warning;
  // 1.5 alone gives 211 and the warning.
  run.entryRadius = std::fabs(static_cast<float>(readNumber(radiusText)));
  run.detailPrefix = detailPrefixOf(radiusText);
  chooseDetailLevel(converter);
  // The detail level goes by the entered radius, while the box and the header use this larger one:
  // 10 miles entered gives a map radius of 10.5.
  run.mapRadius = mapRadiusFor(run.entryRadius);
  listDlgFiles(converter);
  // Must come before chooseMapGrid, which spaces the map centres from this box.
  converter.box = computeMapBox(run.mapRadius, run.enteredCentreLat);
  chooseMapGrid(converter);
  clearScreen(display);
  useGraphicsScreen(display);
}

