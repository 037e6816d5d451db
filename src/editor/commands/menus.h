/*
 * Entry points that each ask for one letter and run its command.
 */
#pragma once
#include "editor/core/editor.h"

void editMenu(Editor& editor);
void filesMenu(Editor& editor);
void labelsMenu(Editor& editor);
void tasksMenu(Editor& editor);
void setupMenu(Editor& editor);
void changeMenu(Editor& editor);
