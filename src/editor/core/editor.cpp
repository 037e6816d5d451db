#include "editor/core/editor.h"

void resetEditorState(EditorState& state) {
  state.screenMode = ScreenMode::help;
  state.labelsOn = true;
  state.modifiedCount = 0;
  // A label move armed on the map given up must not move a label of the next one.
  state.pendingLabelMove = false;
  state.currentLabel = 0;
  state.borderMinRange = 256;
  state.redrawOn = true;
  state.autoCentre = false;
  state.currentPoint = 0;
  state.showEndpoints = true;
  state.serialRetryCount = 0;
  state.saveInProgress = false;
  state.notice.clear();
  state.usgsFilePrefix = "C:\\MAPS\\S01_";
}
