#pragma once
#include "editor/core/editor.h"

// The whole editor run: start-up, the load question, the loop; ends by throwing ProgramExit.
void startEditor(Editor& editor);
// The cursor, a small yellow ring, drawn once and kept as a block that is XOR-ed on and off the
// map.
void makeCursorSprite(Editor& editor);
void resetAndLoad(Editor& editor);
void mainLoop(Editor& editor);
