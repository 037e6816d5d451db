#include "editor/core/editor.h"

void resetEditorState(EditorState& state) {
  state.screen.screenMode = ScreenMode::help;
  state.settings.labelsOn = true;
  state.modifiedCount = 0;
  // A label move armed on the map given up must not move a label of the next one.
  state.selection.pendingLabelMove = false;
  state.selection.currentLabel = 0;
  state.settings.borderMinRange = 256;
  state.settings.redrawOn = true;
  state.settings.autoCentre = false;
  state.selection.currentPoint = 0;
  state.settings.showEndpoints = true;
  state.turn.serialRetryCount = 0;
  state.turn.saveInProgress = false;
  state.turn.notice.clear();
  state.files.usgsFilePrefix = "C:\\MAPS\\S01_";
}
