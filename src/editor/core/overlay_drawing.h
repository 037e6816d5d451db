#pragma once
// The reference overlays the drawing pass draws from their stores in the context
// (editor.overlays), so that the pass never calls the overlay commands that fill them.
#include "editor/core/editor.h"

// The GPS track, after the status flags; nothing while no track is loaded.
void drawLoadedTrack(Editor& editor);
// The MAPLIST borders in place of the map status row while they are shown ("SHOW").
void drawShownBorders(Editor& editor);
