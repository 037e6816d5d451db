#pragma once
// Tones: every tone recorded, and sounded through a tone backend chosen once when the platform is
// made: silent (silent_tone.cpp) or the SDL audio queue (sdl_tone.h, in the window library).
#include <cstdint>
#include <vector>

struct Platform;
struct Tone;
struct SdlAudio;  // the SDL audio queue and its state, beside the audio queue's code

constexpr float TicksPerSecond = 18.2f;
constexpr int ToneSampleRate = 44100;          // samples a second, 16-bit mono
constexpr std::int16_t ToneAmplitude = 4000;   // about an eighth of full scale

// What a tone backend does: the functions below call these.
struct ToneBackend {
  void (*play)(Platform& platform, int frequency, float ticks);
  double (*queuedSeconds)(const Tone& tone);
  double (*releaseIdle)(Platform& platform);
  void (*close)(Tone& tone);
};

// --silent or --headless: nothing sounds.
extern const ToneBackend SilentTone;

struct ToneRecord {
  int frequency = 0;  // Hz
  float ticks = 0;    // clock ticks of 1/18.2 s; a bell is recorded with frequency 0
};

struct Tone {
  const ToneBackend* backend = &SilentTone;
  std::vector<ToneRecord> played;   // every tone asked for, sounding or not
  SdlAudio* audio = nullptr;        // the SDL audio queue, opened at the first tone
};

// Queues a square wave; a following sound starts when this one has finished.
void sound(Platform& platform, int frequency, float ticks);
void bell(Platform& platform);
void closeTone(Tone& tone);
// Seconds of sound queued and not yet played (0 when silent or without an audio device).
double queuedToneSeconds(const Tone& tone);
// Lets go of an audio device that has played out (see AudioQueueTone). Returns the steady time
// (steadySeconds) at which to look again; infinity when no device is open.
double releaseIdleAudio(Platform& platform);
// Appends the samples of one tone to `samples`: a square wave of `frequency` Hz (silence for 0
// and for frequencies above hearing, such as the 32767 "rest") lasting `ticks`, continuing
// from `phase` (0..1, the position in the wave's period, carried from tone to tone).
void appendSquareWave(std::vector<std::int16_t>& samples, double& phase, int frequency,
                      float ticks);
