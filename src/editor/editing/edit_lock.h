#pragma once
#include "editor/core/editor.h"

// EDIT Lock: the lock frame and row 43 say while the edit is locked; unlocked, the frame goes and
// the help line comes back.
void toggleEditLock(Editor& editor);
