// Placeholder definitions; replaced by the real ones.
#include "platform/presenter.h"
#include <type_traits>

bool openWindow(Platform&) { return false; }
void closeWindow(Platform&) {}
void pumpWindow(Platform&) {}
