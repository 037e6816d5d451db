#pragma once

#include "editor/core/editor.h"

// The whole editor run: start-up, the load question, the loop; ends by throwing ProgramExit.
void startEditor(Editor& editor);
// The cursor, a small yellow ring, drawn once and kept as a block that is XOR-ed on and off the
// map.
void makeCursorSprite(Editor& editor);
void resetAndLoad(Editor& editor);
void mainLoop(Editor& editor);
void quitEditor(Editor& editor);
void toggleEditLock(Editor& editor);
void readMousePacket(Editor& editor);
void markCompressed(Editor& editor);

// One turn of the main loop: poll the devices and the keyboard, dispatch the key. A turn without
// input returns at once (after a short sleep so an idle editor does not spin).
void mainLoopTurn(Editor& editor);
// The key tables: the ordinary keys (one upper-cased character), then the extended keys
// (NUL and the code). The key is editor.state.key.
void dispatchOrdinaryKey(Editor& editor);
void dispatchExtendedKey(Editor& editor);
// Alt-A while the poor-man's-mouse calibration counts down.
void mouseCalibrationStep(Editor& editor);
