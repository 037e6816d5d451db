#pragma once
#include <vector>

struct Platform;

constexpr float TicksPerSecond = 18.2f;

struct ToneRecord {
  int frequency = 0;  // Hz
  float ticks = 0;    // clock ticks of 1/18.2 s; a bell is recorded with frequency 0
};

struct Tone {
  bool silent = false;              // --silent or --headless: nothing sounds
  std::vector<ToneRecord> played;   // every tone asked for, sounding or not
  void* audio = nullptr;            // backend state of the SDL audio queue
};

// Queues a square wave; a following sound starts when this one has finished.
void sound(Platform& platform, int frequency, float ticks);
void bell(Platform& platform);
void closeTone(Tone& tone);
// Seconds of sound queued and not yet played (0 when silent or without an audio device).
double queuedToneSeconds(const Tone& tone);
