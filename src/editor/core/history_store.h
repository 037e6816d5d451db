#pragma once
// The undo history of the map, held in the editor context: one step for each command that changed
// the MapDocument, in a ring of fixed size whose oldest step goes first when it is full or holds
// more than its byte budget.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "map/map_document.h"

constexpr int HistoryStepLimit = 256;                             // steps the ring holds
constexpr std::size_t HistoryByteLimit = std::size_t{48} << 20;  // bytes the steps may hold

struct LabelEntry {
  std::string text;
  float lat = 0;
  float lon = 0;
  float showRange = 0;
};

// One change, kept as one of its two sides: the stretch of each list that differs between the
// map before and after (the common head and tail are left out), the header when it changed, and
// the current point, Feature and label. Putting the side held into the map takes the map's own
// side out in return, so the same step serves for undoing and for redoing.
struct HistoryStep {
  std::string name;                // what the command did ("Kill Feature 12")
  int slotHead = 0, slotTail = 0;  // slots equal at the start and at the end of both sides
  std::vector<MapPixel> slots;
  int nameHead = 0, nameTail = 0;
  std::vector<std::string> names;
  int labelHead = 0, labelTail = 0;
  std::vector<LabelEntry> labels;
  bool headerChanged = false;
  MapHeader header;
  int currentPoint = 0;
  int currentFeature = 0;
  int currentLabel = 0;
  std::size_t bytes = 0;           // what the side held takes in memory
};

// What the loop knew when the command of this turn began.
struct CommandStart {
  std::string key;     // the key dispatched, upper-cased ("" for a device's point)
  char menuLetter = 0; // the letter answered on a command line, 0 when none was
  int currentPoint = 0;
  int currentFeature = 0;
  int currentLabel = 0;
  bool open = false;   // a key's command has begun and not yet been recorded
};

struct EditHistory {
  std::array<HistoryStep, HistoryStepLimit> steps;  // a ring: `count` steps from `oldest`
  int oldest = 0;
  int count = 0;
  int undoable = 0;        // the first `undoable` steps can be undone, the others redone
  std::size_t bytes = 0;   // held by the steps
  MapDocument recorded;    // the map as the newest undoable step (or the load) left it
  HistoryStep* changed = nullptr;  // the step last recorded, undone or redone, until the
                                   // journal has taken it
  CommandStart command;
};
