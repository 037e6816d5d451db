#include "editor/commands/command_steps.h"

#include "editor/core/edit_history.h"
#include "editor/core/recovery_journal.h"
#include "platform/key_codes.h"

namespace {

// The number a step's name ends with.
enum class StepNumber {
  none,
  pointBefore,    // the current point before the command
  pointAfter,     // the current point after it (the point added)
  featureBefore,  // the current Feature before the command
  featureAfter,   // the current Feature after it (the Feature begun)
  labelChanged,   // the first label that differs
  labelAdded,     // the last label after the command
};

// The commands that change the map, by the key the loop dispatched (an ordinary character or an
// extended code; neither for a point from the tablet or the serial mouse) and the letter answered
// on the command line it opened.
struct StepNameRow {
  char key;
  int code;
  char letter;
  const char* text;
  StepNumber number;
};

constexpr StepNameRow StepNames[] = {
    {0, 0, 0, "Add point", StepNumber::pointAfter},
    {'A', 0, 0, "Add point", StepNumber::pointAfter},  // A, D and M under the edit lock
    {'D', 0, 0, "Delete point", StepNumber::pointBefore},
    {'M', 0, 0, "Move point", StepNumber::pointBefore},
    {'\r', 0, 0, "Move label", StepNumber::labelChanged},
    {'U', 0, 0, "USGS overlay", StepNumber::none},
    {'E', 0, 'A', "Add point", StepNumber::pointAfter},
    {'E', 0, 'B', "Begin Feature", StepNumber::featureAfter},
    {'E', 0, 'C', "Recolour Feature", StepNumber::featureBefore},
    {'E', 0, 'D', "Delete point", StepNumber::pointBefore},
    {'E', 0, 'K', "Kill Feature", StepNumber::featureBefore},
    {'E', 0, 'M', "Move point", StepNumber::pointBefore},
    {'E', 0, 'N', "New Feature", StepNumber::featureAfter},
    {'L', 0, 'A', "Add label", StepNumber::labelAdded},
    {'L', 0, 'I', "Import labels", StepNumber::none},
    {'L', 0, 'K', "Kill label", StepNumber::labelChanged},
    {'L', 0, 'N', "New range of label", StepNumber::labelChanged},
    {'T', 0, 'C', "Clear single points", StepNumber::none},
    {'T', 0, 'I', "Import Features", StepNumber::none},
    {'T', 0, 'J', "Join", StepNumber::none},
    {'T', 0, 'O', "Overlay", StepNumber::none},
    {'T', 0, 'S', "Scrunch", StepNumber::none},
    {'T', 0, 'T', "Trim", StepNumber::none},
    {'C', 0, 'C', "Map centre", StepNumber::none},
    {'C', 0, 'R', "Map range", StepNumber::none},
    {'C', 0, 'O', "Origin and scale conversion", StepNumber::none},
    {0, KeyCode::AltA, 0, "Add point", StepNumber::pointAfter},
    {0, KeyCode::AltU, 0, "USGS load", StepNumber::none},
    {0, KeyCode::F3, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::F4, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::F6, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::F7, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::F8, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::F10, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::ShiftF1, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::ShiftF2, 0, "Begin Feature", StepNumber::featureAfter},
    {0, KeyCode::ShiftF8, 0, "Reference marker", StepNumber::none},
};

bool rowMatches(const StepNameRow& row, const CommandStart& command) {
  const std::string& key = command.key;
  if (row.letter != command.menuLetter) return false;
  if (row.code != 0) {
    return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == row.code;
  }
  if (row.key == 0) return key.empty();
  return key.size() == 1 && key[0] == row.key;
}

int numberFor(StepNumber number, const Editor& editor, const HistoryStep& step) {
  const CommandStart& command = editor.history.command;
  switch (number) {
    case StepNumber::none: return 0;
    case StepNumber::pointBefore: return command.currentPoint;
    case StepNumber::pointAfter: return editor.state.selection.currentPoint;
    case StepNumber::featureBefore: return command.currentFeature;
    case StepNumber::featureAfter: return editor.state.selection.currentFeature;
    case StepNumber::labelChanged: return step.labelHead + 1;
    case StepNumber::labelAdded: return editor.document.labelCount;
  }
  return 0;
}

// Only a device adds points outside a key's command; without one the map is not compared.
bool deviceOpen(const Editor& editor) {
  return editor.state.devices.digitizerOpen || editor.state.devices.mouseOpen;
}

void recordCommandStep(Editor& editor) {
  if (HistoryStep* step = recordMapChange(editor)) step->name = stepName(editor, *step);
  journalMapChange(editor);
}

}  // namespace

std::string stepName(const Editor& editor, const HistoryStep& step) {
  for (const StepNameRow& row : StepNames) {
    if (!rowMatches(row, editor.history.command)) continue;
    std::string name = row.text;
    if (row.number != StepNumber::none) {
      name += " " + std::to_string(numberFor(row.number, editor, step));
    }
    return name;
  }
  return "Change";
}

void startTurnStep(Editor& editor) {
  if (editor.history.command.open || deviceOpen(editor)) recordCommandStep(editor);
  beginCommand(editor);
  editor.history.command.open = false;
}

void startCommandStep(Editor& editor) {
  if (deviceOpen(editor)) recordCommandStep(editor);
  beginCommand(editor);
}

void endCommandStep(Editor& editor) {
  recordCommandStep(editor);
  editor.history.command.open = false;
}
