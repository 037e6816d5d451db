// The silent tone backend: tones are recorded (tone.cpp) and nothing sounds.
#include <limits>

#include "platform/tone.h"

namespace {

void playNothing(Platform&, int, float) {}
double nothingQueued(const Tone&) { return 0; }
double noDevice(Platform&) { return std::numeric_limits<double>::infinity(); }
void closeNothing(Tone&) {}

}  // namespace

const ToneBackend SilentTone{.play = playNothing,
                             .queuedSeconds = nothingQueued,
                             .releaseIdle = noDevice,
                             .close = closeNothing};
