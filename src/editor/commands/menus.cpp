// The six one-line command menus: a prompt on row 43 and a table of command letters. A letter
// that is not in the table closes the menu without doing anything.
#include "editor/commands/menus.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/core/error_handler.h"
#include "editor/core/listings.h"
#include "editor/core/map_drawing.h"
#include "editor/core/map_files.h"
#include "editor/core/new_map.h"
#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "editor/devices/serial_mouse.h"
#include "editor/editing/conversion.h"
#include "editor/editing/edit_lock.h"
#include "editor/editing/import.h"
#include "editor/editing/label_editing.h"
#include "editor/editing/point_editing.h"
#include "editor/editing/scrunch_join.h"
#include "editor/editing/trim.h"
#include "editor/overlays/gps_track.h"
#include "editor/overlays/maplist.h"

namespace {

struct MenuCommand {
  char letter;
  void (*run)(Editor& editor);
};

// Asks the menu's question; the command of the letter answered, or null for an unknown key.
template <typename Command, std::size_t Count>
const Command* askCommand(Editor& editor, std::string_view prompt,
                          const std::array<Command, Count>& commands) {
  const std::string key = askKey(editor, prompt);
  for (const Command& command : commands) {
    if (key.size() == 1 && key[0] == command.letter) {
      editor.history.command.menuLetter = command.letter;  // names the undo step it makes
      return &command;
    }
  }
  return nullptr;
}

template <std::size_t Count>
void runMenu(Editor& editor, std::string_view prompt,
             const std::array<MenuCommand, Count>& commands) {
  if (const MenuCommand* command = askCommand(editor, prompt, commands)) command->run(editor);
}

constexpr std::array<MenuCommand, 8> EditCommands{{
    {'A', addPointAfterCurrent},
    {'B',
     [](Editor& editor) {
       if (editor.state.devices.digitizerOpen) {
         editor.state.turn.lastCommand = "B";
         newFeature(editor);
       } else {
         showStatusLine(editor, AnswerRow, "This command ONLY used in DIGITIZER mode", LightRed);
       }
     }},
    {'C', changeFeatureColour},
    {'D', deleteCurrentPoint},
    {'L', toggleEditLock},
    {'K', killFeature},
    {'M',
     [](Editor& editor) {
       movePointToCursor(editor);
       if (editor.state.settings.redrawOn) redrawMap(editor);
     }},
    {'N',
     [](Editor& editor) {
       editor.state.turn.lastCommand = "N";
       newFeature(editor);
     }},
}};

constexpr std::array<MenuCommand, 6> FilesCommands{{
    {'D', listMapFiles},
    // The map is abandoned without a save question; start-up runs again from the load question.
    {'L', [](Editor&) { throw RestartEditor{}; }},
    {'O', setUpPointingDevice},
    {'Q', quitEditor},
    {'S',
     [](Editor& editor) {
       saveMap(editor);
       cursorToCentre(editor);
     }},
    {'V', listMaplist},
}};

// A labels command tells whether a full redraw must follow it; otherwise the labels are drawn
// again over the unchanged picture.
struct LabelCommand {
  char letter;
  bool (*run)(Editor& editor);
};

constexpr std::array<LabelCommand, 7> LabelCommands{{
    {'A', [](Editor& editor) {
       addLabel(editor);
       return false;
     }},
    {'I', [](Editor& editor) {
       importFromMap(editor, ImportMode::importLabels);
       return false;
     }},
    {'K', [](Editor& editor) {
       killLabel(editor);
       return true;
     }},
    {'M', [](Editor& editor) {
       moveLabel(editor);
       return false;
     }},
    {'N', [](Editor& editor) {
       setLabelRange(editor);
       return false;
     }},
    // Show-all: the next drawings show every label, until the next key replaces the command.
    {'S', [](Editor& editor) {
       editor.state.turn.lastCommand = "S";
       return false;
     }},
    {'O',
     [](Editor& editor) {
       editor.state.settings.labelsOn = !editor.state.settings.labelsOn;
       // Labels back on need no redraw, but the flags row must stop saying "LABELS-OFF!".
       if (editor.state.settings.labelsOn) showStatusFlags(editor);
       return !editor.state.settings.labelsOn;
     }},
}};

constexpr std::array<MenuCommand, 7> TasksCommands{{
    {'C', clearSinglePoints},
    {'G', loadTrack},
    {'I', [](Editor& editor) { importFromMap(editor, ImportMode::importFeatures); }},
    {'J', joinLines},
    // Overlay another map: the overlay is drawn without full redraws, and the flags row says so.
    {'O',
     [](Editor& editor) {
       editor.state.settings.redrawOn = false;
       showStatusFlags(editor);
       importFromMap(editor, ImportMode::overlayFeatures);
     }},
    {'S',
     [](Editor& editor) {
       editor.state.turn.lastCommand = "S";
       scrunchLines(editor);
     }},
    {'T', trimToMapRange},
}};

constexpr std::array<MenuCommand, 7> SetupCommands{{
    {'A',
     [](Editor& editor) { editor.state.settings.autoCentre = !editor.state.settings.autoCentre; }},
    {'B', askBoxPpd},
    {'M', showMapBorders},
    {'P',
     [](Editor& editor) {
       editor.state.settings.showPoints = !editor.state.settings.showPoints;
       redrawMap(editor);
     }},
    {'E',
     [](Editor& editor) {
       editor.state.settings.showEndpoints = !editor.state.settings.showEndpoints;
       redrawMap(editor);
     }},
    {'W',
     [](Editor& editor) {
       editor.state.settings.whiteRailroads = !editor.state.settings.whiteRailroads;
       redrawMap(editor);
     }},
    {'R',
     [](Editor& editor) {
       editor.state.settings.redrawOn = !editor.state.settings.redrawOn;
       showStatusFlags(editor);
     }},
}};

constexpr std::array<MenuCommand, 4> ChangeCommands{{
    {'B', [](Editor& editor) { editor.state.settings.beepsOff = !editor.state.settings.beepsOff; }},
    {'C', setMapCentre},
    {'R', setMapRange},
    {'O', convertOriginAndScale},
}};

}  // namespace

void editMenu(Editor& editor) {
  runMenu(editor, "EDIT CMDS:  Add, Begin, Color, Delete, KillFeature, Lock, Move, New-feature",
          EditCommands);
}

void filesMenu(Editor& editor) {
  runMenu(editor, "FILES CMDS:  Directory, Load, OpenDgtzrCom, Quit, Save, ViewMaplst",
          FilesCommands);
}

void labelsMenu(Editor& editor) {
  pickLabelAtCursor(editor);
  const LabelCommand* command = askCommand(
      editor, "LABEL COMMANDS:  Add,  Import,  Kill,  Move,  NewRange,  On/Off,  Show-all",
      LabelCommands);
  if (command == nullptr) return;
  if (command->run(editor)) {
    redrawMap(editor);
  } else {
    drawLabels(editor);
  }
}

void tasksMenu(Editor& editor) {
  runMenu(editor, "TASKS:  ClearSinglePts, GPStrack, Import, Join, Overlay, Scrunch, Trim",
          TasksCommands);
}

void setupMenu(Editor& editor) {
  runMenu(editor, "SETUP:  AutoCntr, BOXppd, Endpoints, Mplst-bordrs, Points, Redraw, WhiteRR",
          SetupCommands);
}

void changeMenu(Editor& editor) {
  runMenu(editor, "CHANGE:   Beeps,  Center,  Origin,  Range", ChangeCommands);
}

char commandLetterAt(const Display& display, int x, int y) {
  if (display.textScreenShown || x < 0 || x >= ScreenWidth || y < 0) return 0;
  if (y / CellSize != GraphicsTextRows - 1) return 0;
  const auto& cells = display.pages[static_cast<std::size_t>(display.visiblePage)].cells;
  const std::size_t rowStart = static_cast<std::size_t>(TextColumns * (GraphicsTextRows - 1));
  const int column = x / CellSize;
  const auto at = [&](int c) {
    return static_cast<char>(cells[rowStart + static_cast<std::size_t>(c)]);
  };
  // The items follow the command line's name and its colon, between commas; a click anywhere
  // on an item types its first letter.
  int colon = -1;
  for (int c = 0; c < TextColumns && colon < 0; ++c)
    if (at(c) == ':') colon = c;
  if (colon < 0 || column <= colon || at(column) == ' ' || at(column) == ',') return 0;
  int start = column;
  while (start > colon + 1 && at(start - 1) != ',') --start;
  while (at(start) == ' ') ++start;
  return at(start) >= 'A' && at(start) <= 'Z' ? at(start) : 0;
}
