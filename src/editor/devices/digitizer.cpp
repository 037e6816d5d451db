// Placeholder definitions; replaced by the real ones.
#include "editor/devices/digitizer.h"

int readDigitizerPoint(Editor&) { return 0; }
