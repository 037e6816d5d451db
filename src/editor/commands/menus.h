#pragma once
#include "editor/core/editor.h"
#include "platform/display.h"

void editMenu(Editor& editor);
void filesMenu(Editor& editor);
void labelsMenu(Editor& editor);
void tasksMenu(Editor& editor);
void setupMenu(Editor& editor);
void changeMenu(Editor& editor);

// The letter that a click at page pixel (x, y) types: the first letter of the command-line item
// under it ("EDIT CMDS:  Add, Begin, ..." on the last row of the graphics text), or 0.
char commandLetterAt(const Display& display, int x, int y);
