// Placeholder definitions; replaced by the real ones.
#include "editor/commands/main_loop.h"
#include <type_traits>

void startEditor(Editor&) {}
void resetAndLoad(Editor&) {}
void mainLoop(Editor&) {}
void quitEditor(Editor&) {}
void toggleEditLock(Editor&) {}
void readMousePacket(Editor&) {}
void markCompressed(Editor&) {}
