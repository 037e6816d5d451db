#pragma once
#include "editor/core/editor.h"

// One turn of the main loop: poll the devices and the keyboard, dispatch the key. A turn without
// input returns at once (after a short sleep so an idle editor does not spin).
void mainLoopTurn(Editor& editor);
