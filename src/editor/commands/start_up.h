#pragma once
#include "editor/core/editor.h"

// The whole editor run: start-up, the load question, the loop; ends by throwing ProgramExit.
void startEditor(Editor& editor);
// The cursor, a small yellow ring, drawn once and kept as a block that is XOR-ed on and off the
// map.
void makeCursorSprite(Editor& editor);
void resetAndLoad(Editor& editor);
// Runs the loop; when `centreFirst` the cursor goes to the view centre with a full redraw first,
// as after a load and after an abandoned command.
[[noreturn]] void runMainLoop(Editor& editor, bool centreFirst);
