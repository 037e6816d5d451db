#pragma once
// The host mouse in the main loop: a click on the map page moves the Cursor there as the arrow
// keys move it (readouts and the cursor sprite as they do); a wheel turn is the key PgDn (away
// from the user) or PgUp (towards). Ignored while a serial mouse or the tablet is set up.
#include "editor/core/editor.h"

// Whether the host mouse is followed now (the platform drops its events when not).
void followHostMouseWhenFree(Editor& editor);
// Takes the host mouse's events of this turn: moves the Cursor for clicks and gives each wheel
// turn as a key to `dispatch` (editor.state.key set). False when there was none.
bool takeHostMouse(Editor& editor, void (*dispatch)(Editor&));
