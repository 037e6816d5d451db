#pragma once
// The file listings of FILES Directory and of the track files.
#include "editor/core/editor.h"

void listMapFiles(Editor& editor);
void listTrackFiles(Editor& editor);
