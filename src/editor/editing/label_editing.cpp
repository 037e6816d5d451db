// Placeholder definitions; replaced by the real ones.
#include "editor/editing/label_editing.h"
#include <type_traits>

void pickLabelAtCursor(Editor&) {}
void addLabel(Editor&) {}
void killLabel(Editor&) {}
void moveLabel(Editor&) {}
void setLabelRange(Editor&) {}
