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

// Defaults are the start values; resetEditorState() sets some of them again (marked "reset").

// Where edits act and searches start.
struct Selection {
  int currentPoint = 0;           // a slot of the point list (reset)
  int currentFeature = 0;         // an index of the Feature names
  int currentLabel = 0;           // an index of the labels; 0: none (reset)
  int currentColour = 0;          // new Features get it and new points are drawn in it
  int searchStartFeature = 0;     // where the next nearest-point search starts
  int searchStartPoint = 0;
  bool pendingLabelMove = false;  // Enter puts the current label at the cursor (reset)
};

// The display, sound and save choices the menus and hotkeys toggle.
struct EditorSettings {
  bool labelsOn = true;           // (reset)
  bool redrawOn = true;           // edits redraw the whole map (reset)
  bool autoCentre = false;        // (reset)
  bool showEndpoints = true;      // (reset)
  bool showPoints = false;
  bool whiteRailroads = false;
  bool beepsOff = false;
  bool compressed = false;        // the map is saved compressed; a load sets it from the file
  float borderMinRange = 256;     // miles: MAPLIST borders of maps of no greater range are left
                                  // out (reset)
  bool moveOnlyClick = false;     // the next tablet click only moves the cursor (a red ring)
  bool slowTrackReplay = false;   // the GPS track is drawn one fix at a time
};

// This turn of the main loop: the key, the command it started and what the command left.
struct Turn {
  std::string key;                // the main loop's key text of this turn
  std::string lastCommand;        // the last key read by the loop, upper-cased; menus set letters
  std::string notice;             // a row-41 warning the loop shows once the command (and the
                                  // redraw that may end it) is done (reset)
  int lastErrorNumber = 0;
  std::string loadProblem;        // why the last load stopped early; shown again after its redraw
  int serialRetryCount = 0;       // device errors 57/69 met in a row (retried up to a limit)
                                  // (reset)
  bool saveInProgress = false;    // saveMap is writing: write errors carry on, the save asks
                                  // again (reset)
};

// What the screen shows and whether the loop may change it.
struct ScreenState {
  ScreenMode screenMode = ScreenMode::help;  // (reset)
  bool mapPageShown = false;      // the map page holds the map (no help page since)
  bool displayFrozen = false;     // the USGS lines drawn stay: no redraw until a command clears it
  bool bordersShown = false;      // the MAPLIST was read: F3/F4 change the borders' range
};

// The names of the files the editor reads and writes.
struct FileNames {
  std::string mapFileName;
  std::string mapDirectory;
  std::string mapArgument;        // the map named on the command line: the first load answer
  std::string maplistFileName = "\\VIKO\\MAPLIST.USA";
  std::string usgsFilePrefix = "C:\\MAPS\\S01_";  // (reset)
  float loadSeconds = 0;          // how long the last load took
};

// Kept for the whole run (not reset by a load): the map file the last import read and its
// directory.
struct ImportMemory {
  std::string importFileName;
  std::string importDirectory;
};

struct EditorState {
  Selection selection;
  EditorSettings settings;
  Turn turn;
  ScreenState screen;
  PointingDevices devices;
  FileNames files;
  ImportMemory imports;
  int modifiedCount = 0;          // changes since the last load or save (reset)
  bool editLocked = false;        // only A, D, L and M edit; a white frame shows it
  bool usgsOriginSet = false;     // the USGS map origin is fixed; cleared to recompute it (here,
                                  // since the map set-up clears it)
  int scrunchRemovalRun = 0;      // the slope filter's count of middle points removed in a row,
                                  // kept for the whole run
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
