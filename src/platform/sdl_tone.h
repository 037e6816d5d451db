#pragma once
// The SDL audio queue: square waves queued one after the other on the audio device, which opens
// at the first tone. In the window library, which only the window programs link.
#include "platform/tone.h"

// While an audio device is open SDL's audio thread wakes many times a second, even in silence:
// once its queue has played out for AudioReleaseSeconds the device is closed (releaseIdleAudio),
// and the next tone opens it again.
constexpr double AudioReleaseSeconds = 2.0;

extern const ToneBackend AudioQueueTone;
