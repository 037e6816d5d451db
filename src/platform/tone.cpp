#include "platform/tone.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int SampleRate = 44100;
constexpr std::int16_t Amplitude = 4000;  // about an eighth of full scale
constexpr int AudibleLimit = 20000;       // Hz; above this (e.g. the 32767 "rest") only silence
constexpr int BellFrequency = 800;        // Hz
constexpr float BellTicks = 3;            // about a sixth of a second

// The SDL audio queue; `failed` once opening it did not work, so it is not tried again.
struct ToneBackend {
  SDL_AudioDeviceID device = 0;
  bool failed = false;
  double phase = 0;  // position in the square wave's period, 0..1, carried between tones
};

ToneBackend& backendOf(Tone& tone) {
  if (!tone.audio) tone.audio = new ToneBackend;
  return *static_cast<ToneBackend*>(tone.audio);
}

// Opens the audio device the first time a tone sounds.
bool openAudio(ToneBackend& backend) {
  if (backend.device != 0) return true;
  if (backend.failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    backend.failed = true;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = SampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  backend.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (backend.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    backend.failed = true;
    return false;
  }
  SDL_PauseAudioDevice(backend.device, 0);
  return true;
}

// Appends the square wave (or silence) to the device's queue, after what is queued already.
void queueSquareWave(ToneBackend& backend, int frequency, float ticks) {
  const double seconds = std::max(0.0, static_cast<double>(ticks) / TicksPerSecond);
  const auto count = static_cast<std::size_t>(seconds * SampleRate);
  if (count == 0) return;
  std::vector<std::int16_t> samples(count, 0);
  if (frequency > 0 && frequency <= AudibleLimit) {
    const double step = static_cast<double>(frequency) / SampleRate;
    for (std::int16_t& sample : samples) {
      sample = backend.phase < 0.5 ? Amplitude : static_cast<std::int16_t>(-Amplitude);
      backend.phase += step;
      if (backend.phase >= 1) backend.phase -= std::floor(backend.phase);
    }
  }
  SDL_QueueAudio(backend.device, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

void playTone(Tone& tone, int frequency, float ticks) {
  if (tone.silent) return;
  ToneBackend& backend = backendOf(tone);
  if (openAudio(backend)) queueSquareWave(backend, frequency, ticks);
}

}  // namespace

void sound(Platform& platform, int frequency, float ticks) {
  platform.tone.played.push_back({frequency, ticks});
  playTone(platform.tone, frequency, ticks);
}

void bell(Platform& platform) {
  platform.tone.played.push_back({0, BellTicks});
  playTone(platform.tone, BellFrequency, BellTicks);
}

void closeTone(Tone& tone) {
  auto* backend = static_cast<ToneBackend*>(tone.audio);
  if (!backend) return;
  if (backend->device != 0) {
    SDL_CloseAudioDevice(backend->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  delete backend;
  tone.audio = nullptr;
}

double queuedToneSeconds(const Tone& tone) {
  const auto* backend = static_cast<const ToneBackend*>(tone.audio);
  if (!backend || backend->device == 0) return 0;
  return static_cast<double>(SDL_GetQueuedAudioSize(backend->device)) / sizeof(std::int16_t) /
         SampleRate;
}
