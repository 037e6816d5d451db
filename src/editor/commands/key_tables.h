#pragma once
#include "editor/core/editor.h"

// The key tables: the ordinary keys (one upper-cased character), then the extended keys
// (NUL and the code). The key is editor.state.turn.key.
void dispatchOrdinaryKey(Editor& editor);
void dispatchExtendedKey(Editor& editor);
