// Placeholder definitions; replaced by the real ones.
#include "editor/commands/menus.h"
#include <type_traits>

void editMenu(Editor&) {}
void filesMenu(Editor&) {}
void labelsMenu(Editor&) {}
void tasksMenu(Editor&) {}
void setupMenu(Editor&) {}
void changeMenu(Editor&) {}
void showHelpPage(Editor&) {}
void showVersionPage(Editor&) {}
