// Placeholder definitions; replaced by the real ones.
#include "editor/core/error_handler.h"
#include <type_traits>

void handleError(Editor&, int) {}
void installErrorHandler(Editor&) {}
