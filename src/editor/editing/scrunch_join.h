#pragma once
// TASKS Scrunch (the slope filter that thins nearly straight runs) and TASKS Join (a Feature
// merged into the one before it where that one ends, in the same colour).
#include "editor/core/editor.h"

// The slope filter over the whole list at the current zoom, with tolerance `slopeRatio`, in one
// compacting pass. Marks what it keeps and removes on the map page and shows the PTS / SAVD
// counters; `removalRun` carries the count of middle points removed in a row from one run to
// the next. Returns the number of points removed.
int scrunchList(Editor& editor, float slopeRatio, int& removalRun);

struct JoinOutcome {
  int joins = 0;
};
// Joins, in one compacting pass, every Feature that begins on the last point of the Feature
// before it and has its colour; the merged Feature keeps the FeatureStart of the first and the
// name of the second. `onJoin` (when given) is told the running count after each join.
JoinOutcome joinTouchingFeatures(MapDocument& document, void (*onJoin)(void* context, int joins),
                                 void* context);

void scrunchLines(Editor& editor);
void joinLines(Editor& editor);
