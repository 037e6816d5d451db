#pragma once
#include "editor/core/editor.h"

// The whole editor run: start-up, the load question, the loop; ends by throwing ProgramExit.
void startEditor(Editor& editor);
void resetAndLoad(Editor& editor);
void mainLoop(Editor& editor);
void quitEditor(Editor& editor);
void toggleEditLock(Editor& editor);
void readMousePacket(Editor& editor);
void markCompressed(Editor& editor);
