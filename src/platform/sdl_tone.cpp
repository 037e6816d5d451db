#include "platform/sdl_tone.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/platform.h"

// The SDL audio queue; `failed` once opening it did not work, so it is not tried again.
struct SdlAudio {
  SDL_AudioDeviceID device = 0;
  bool failed = false;
  double phase = 0;  // position in the square wave's period, 0..1, carried between tones
  double drainedSince = 0;  // steady time the queue was first found played out; 0: not yet
};

namespace {

SdlAudio& audioOf(Tone& tone) {
  if (!tone.audio) tone.audio = new SdlAudio;
  return *tone.audio;
}

// Runs `step` with standard error sent to /dev/null: the sound libraries under SDL write their
// own error lines there when a machine has no sound card, and the program says it once instead.
template <typename Step>
auto withoutLibraryMessages(Step step) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  if (quiet >= 0) ::close(quiet);
  auto result = step();
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  return result;
}

// Opens the audio device the first time a tone sounds; without one, says so once.
bool openAudio(const Platform& platform, SdlAudio& backend) {
  if (backend.device != 0) return true;
  if (backend.failed) return false;
  backend.device = withoutLibraryMessages([] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_AudioDeviceID{0};
    SDL_AudioSpec wanted{};
    wanted.freq = ToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
  });
  if (backend.device == 0) {
    backend.failed = true;
    std::fprintf(stderr, "%s: no sound device: tones are recorded but not played\n",
                 platform.options.programName.c_str());
    return false;
  }
  SDL_PauseAudioDevice(backend.device, 0);
  return true;
}

void closeAudio(SdlAudio& backend) {
  if (backend.device == 0) return;
  SDL_CloseAudioDevice(backend.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  backend.device = 0;
  backend.drainedSince = 0;
}

void playTone(Platform& platform, int frequency, float ticks) {
  SdlAudio& backend = audioOf(platform.tone);
  if (!openAudio(platform, backend)) return;
  std::vector<std::int16_t> samples;
  appendSquareWave(samples, backend.phase, frequency, ticks);
  if (samples.empty()) return;
  SDL_QueueAudio(backend.device, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
  backend.drainedSince = 0;
}

void closeQueue(Tone& tone) {
  auto* backend = tone.audio;
  if (!backend) return;
  closeAudio(*backend);
  delete backend;
  tone.audio = nullptr;
}

double queuedSeconds(const Tone& tone) {
  const auto* backend = tone.audio;
  if (!backend || backend->device == 0) return 0;
  return static_cast<double>(SDL_GetQueuedAudioSize(backend->device)) / sizeof(std::int16_t) /
         ToneSampleRate;
}

double releaseIdleDevice(Platform& platform) {
  auto* backend = platform.tone.audio;
  if (!backend || backend->device == 0) return std::numeric_limits<double>::infinity();
  const double now = steadySeconds(platform);
  const double queued = queuedSeconds(platform.tone);
  if (queued > 0) {
    backend->drainedSince = 0;
    return now + queued + AudioReleaseSeconds;
  }
  if (backend->drainedSince == 0) backend->drainedSince = now;
  if (now - backend->drainedSince < AudioReleaseSeconds)
    return backend->drainedSince + AudioReleaseSeconds;
  closeAudio(*backend);
  return std::numeric_limits<double>::infinity();
}

}  // namespace

const ToneBackend AudioQueueTone{.play = playTone,
                                 .queuedSeconds = queuedSeconds,
                                 .releaseIdle = releaseIdleDevice,
                                 .close = closeQueue};
