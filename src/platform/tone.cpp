/*
 * Turns a frequency and a length in clock ticks into 16-bit square-wave samples, and passes tones
 * to the backend held by the platform. Tones and bells are entered in `played` before the backend
 * is called, so the record does not depend on what sounds.
 */
#include "platform/tone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int AudibleLimit = 20000;       // Hz; above this (e.g. the 32767 "rest") only silence
constexpr int BellFrequency = 800;        // Hz
constexpr float BellTicks = 3;            // about a sixth of a second

}  // namespace

void appendSquareWave(std::vector<std::int16_t>& samples, double& phase, int frequency,
                      float ticks) {
  // A negative length counts as zero, since converting a negative double to size_t is undefined. 3
  // ticks are 3 / 18.2 = 0.165 s, or 7269 samples.
  const double seconds = std::max(0.0, static_cast<double>(ticks) / TicksPerSecond);
  const auto count = static_cast<std::size_t>(seconds * ToneSampleRate);
  const bool audible = frequency > 0 && frequency <= AudibleLimit;
  const double step = static_cast<double>(frequency) / ToneSampleRate;
  samples.reserve(samples.size() + count);
  for (std::size_t index = 0; index < count; ++index) {
    if (!audible) {
      samples.push_back(0);
      continue;
    }
    samples.push_back(phase < 0.5 ? ToneAmplitude : static_cast<std::int16_t>(-ToneAmplitude));
    phase += step;
    // The fraction is kept, so the next tone continues the wave; silence leaves the phase as it
    // was.
    if (phase >= 1) phase -= std::floor(phase);
  }
}

void sound(Platform& platform, int frequency, float ticks) {
  platform.tone.played.push_back({frequency, ticks});
  platform.tone.backend->play(platform, frequency, ticks);
}

void bell(Platform& platform) {
  platform.tone.played.push_back({0, BellTicks});
  platform.tone.backend->play(platform, BellFrequency, BellTicks);
}

void closeTone(Tone& tone) { tone.backend->close(tone); }

double queuedToneSeconds(const Tone& tone) { return tone.backend->queuedSeconds(tone); }

double releaseIdleAudio(Platform& platform) { return platform.tone.backend->releaseIdle(platform); }
