// Placeholder definitions; replaced by the real ones.
#include "platform/tone.h"
#include <type_traits>

void sound(Platform&, int, float) {}
void bell(Platform&) {}
void closeTone(Tone&) {}
