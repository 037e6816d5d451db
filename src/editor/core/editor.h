#pragma once
// The editor's one context: the map in memory, the settings and flags, the view, the drawing
// state and the platform it talks to. Every editor operation is a free function over it.
#include <string>

#include "editor/core/history_store.h"
#include "editor/core/journal_store.h"
#include "editor/core/overlay_stores.h"
#include "editor/core/pointing_device_state.h"
#include "map/map_document.h"
#include "platform/colours.h"
#include "platform/platform.h"

constexpr const char* VersionText = "2.3";
constexpr float ScreenCentreX = 320;
constexpr float ScreenCentreY = 175;

// What the screen shows; the system's own names for them are given beside each.
enum class ScreenMode {
  help,     // "HELP": the help page on page 0
  map,      // "MAP": the map page
  show,     // "SHOW": the MAPLIST borders over the map
  unknown,  // "UNKnown": the version page
};

// Settings and flags. Defaults are the start values; resetEditorState() sets the reset column.
struct EditorState {
  ScreenMode screenMode = ScreenMode::help;
  std::string lastCommand;          // the last key read by the loop, upper-cased; menus set letters
  int lastErrorNumber = 0;
  bool labelsOn = true;
  int modifiedCount = 0;
  float borderMinRange = 256;
  bool redrawOn = true;
  bool autoCentre = false;
  int currentPoint = 0;
  int currentFeature = 0;
  int currentColour = 0;
  int currentLabel = 0;
  bool showEndpoints = true;
  bool compressed = false;
  bool editLocked = false;
  bool showPoints = false;
  bool whiteRailroads = false;
  bool beepsOff = false;
  bool displayFrozen = false;
  bool mapPageShown = false;
  bool moveOnlyClick = false;
  bool digitizerOpen = false;
  bool mouseOpen = false;
  float mouseLonScale = 0;
  float mouseLatScale = 0;
  int mouseCalibrationStep = 0;
  float calibrationLowLat = 0;      // the calibration's low latitude mark (step 4)
  float calibrationRightLon = 0;    // the calibration's right longitude mark (step 2)
  bool slowTrackReplay = false;
  bool bordersShown = false;
  bool pendingLabelMove = false;
  int searchStartFeature = 0;
  int searchStartPoint = 0;
  std::string mapFileName;
  std::string mapDirectory;
  float loadSeconds = 0;
  std::string maplistFileName = "\\VIKO\\MAPLIST.USA";
  std::string usgsFilePrefix = "C:\\MAPS\\S01_";
  bool usgsOriginSet = false;       // the USGS map origin is fixed; cleared to recompute it
  std::string key;                  // the main loop's key text of this turn
  int serialRetryCount = 0;         // device errors 57/69 met in a row (retried up to a limit)
  bool saveInProgress = false;      // saveMap is writing: write errors carry on, the save asks again
  std::string loadProblem;          // why the last load stopped early; shown again after its redraw
  std::string notice;               // a row-41 warning the loop shows once the command (and the
                                    // redraw that may end it) is done
  // Kept for the whole run (not reset by a load): the map file the last import read and its
  // directory, and the slope filter's count of middle points removed in a row.
  std::string importFileName;
  std::string importDirectory;
  int scrunchRemovalRun = 0;
  std::string mapArgument;          // the map named on the command line: the first load answer
};

// Device errors 57 and 69 are retried this many times in a row, then abandoned as beyond repair.
constexpr int SerialRetryLimit = 5;

// The view: centre and range are set by commands; the derived fields only through the viewport's
// updateViewScales (a redraw) and updateMapPixelScales (a new origin under the shown picture).
struct Viewport {
  float centreLon = 0;        // degrees, west positive
  float centreLat = 0;
  float range = 1;            // miles; the half height of the screen shows range x 1.05 miles
  float screenPerDegree = 0;  // screen pixels per degree of latitude = 10000 / range
  float verticalScale = 0;    // screen pixels per map pixel, vertically
  float lonFactor = 0;        // 1.371429 x cos(centreLat / 57.296)
  float horizontalScale = 0;  // verticalScale x lonFactor
  float centreX = 0;          // the view centre in map pixels
  float centreY = 0;
};

struct Cursor {
  float cursorLon = 0;        // degrees, west positive
  float cursorLat = 0;
  float shownX = 0;           // where the sprite was last drawn (0: not drawn)
  float shownY = 0;
};

struct DrawingState {
  int drawStart = 0;
  bool penUp = true;
  int drawColour = 0;
  std::uint16_t lineStyle = SolidPattern;
  float ringX = 0;            // the point inspector's ring, last drawn here
  float ringY = 0;
  bool ringShown = false;
};

// The stores of the reference overlays (MAPLIST borders, GPS track, USGS CD settings), filled by
// the overlay commands and drawn by the drawing pass.
struct OverlayStores {
  MaplistStore maplist;
  TrackStore track;
  UsgsSettings usgs;
};

// Sets the fields that every (re)start sets again (resetAndLoad); the others keep their values.
void resetEditorState(EditorState& state);

struct Editor {
  explicit Editor(Platform& platformToUse) : platform(platformToUse) {}
  Platform& platform;
  MapDocument document;
  EditorState state;
  Viewport view;
  Cursor cursor;
  DrawingState drawing;
  OverlayStores overlays;
  DigitizerState digitizer;
  EditHistory history;
  RecoveryJournal journal;
  Block cursorSprite;
  float boxPpd = 0;           // pixels per degree of the purple largest-map box (0: not shown)
};
