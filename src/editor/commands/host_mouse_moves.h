#pragma once
// The host mouse in the main loop: a click on the map page moves the Cursor there as the arrow
// keys move it (readouts and the cursor sprite as they do); a wheel turn zooms as the key PgDn
// (away from the user) or PgUp (towards) does, about the place under the pointer; a drag moves
// the map with the pointer; a click on a command-line item types its letter. Ignored while a
// serial mouse or the tablet is set up.
#include "editor/core/editor.h"

// Whether the host mouse is followed now (the platform drops its events when not).
void followHostMouseWhenFree(Editor& editor);
// Takes the host mouse's events of this turn. A wheel turn while no drawn map is shown (the
// pointer is on no place) is given as its key to `dispatch` (editor.state.turn.key set). False when
// there was none.
bool takeHostMouse(Editor& editor, void (*dispatch)(Editor&));
