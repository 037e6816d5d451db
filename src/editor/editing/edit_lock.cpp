/*
 * Flips the edit lock and redraws its frame, bringing the map status back once unlocked.
 */
#include "editor/editing/edit_lock.h"

#include "editor/core/map_drawing.h"
#include "editor/core/status_lines.h"

void toggleEditLock(Editor& editor) {
  EditorState& state = editor.state;
  state.editLocked = !state.editLocked;
  drawLockFrame(editor, state.editLocked ? White : Black);
  if (!state.editLocked) showMapStatus(editor);
}
