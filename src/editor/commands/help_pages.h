/*
 * Entry points that draw the help and version text pages.
 */
#pragma once
#include "editor/core/editor.h"

void showHelpPage(Editor& editor);
void showVersionPage(Editor& editor);
