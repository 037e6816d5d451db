#pragma once
#include "editor/core/editor.h"

// Thrown by the error handler to abandon the running command; caught only at the main-loop
// entry, which centres the cursor and redraws.
struct AbandonCommand {};
// Thrown to start again with default settings and the load question (FILES Load).
struct RestartEditor {};

void handleError(Editor& editor, int number);
// Installs handleError as the platform's error trap for this editor.
void installErrorHandler(Editor& editor);
