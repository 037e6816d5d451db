#pragma once
// Tones: square waves queued one after the other on the SDL audio device, and every tone
// recorded, sounding or not.
#include <cstdint>
#include <vector>

struct Platform;

constexpr float TicksPerSecond = 18.2f;
constexpr int ToneSampleRate = 44100;          // samples a second, 16-bit mono
constexpr std::int16_t ToneAmplitude = 4000;   // about an eighth of full scale
// An audio device whose queue has played out this long is closed (see releaseIdleAudio).
constexpr double AudioReleaseSeconds = 2.0;

struct ToneBackend;  // the SDL audio queue and its state, beside the tone code

struct ToneRecord {
  int frequency = 0;  // Hz
  float ticks = 0;    // clock ticks of 1/18.2 s; a bell is recorded with frequency 0
};

struct Tone {
  bool silent = false;              // --silent or --headless: nothing sounds
  std::vector<ToneRecord> played;   // every tone asked for, sounding or not
  ToneBackend* audio = nullptr;     // the SDL audio queue, opened at the first tone
};

// Queues a square wave; a following sound starts when this one has finished.
void sound(Platform& platform, int frequency, float ticks);
void bell(Platform& platform);
void closeTone(Tone& tone);
// Seconds of sound queued and not yet played (0 when silent or without an audio device).
double queuedToneSeconds(const Tone& tone);
// While an audio device is open SDL's audio thread wakes many times a second, even in silence:
// once its queue has played out for AudioReleaseSeconds the device is closed, and the next tone
// opens it again. Returns the steady time (steadySeconds) at which to look again; infinity when
// no device is open.
double releaseIdleAudio(Platform& platform);
// Appends the samples of one tone to `samples`: a square wave of `frequency` Hz (silence for 0
// and for frequencies above hearing, such as the 32767 "rest") lasting `ticks`, continuing
// from `phase` (0..1, the position in the wave's period, carried from tone to tone).
void appendSquareWave(std::vector<std::int16_t>& samples, double& phase, int frequency,
                      float ticks);
