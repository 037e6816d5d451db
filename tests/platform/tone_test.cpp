/*
 * Checks the tone and clock functions on a headless platform. Tones are tested at three depths:
 * the list of played tones under the silent backend, the generated samples with no device at all,
 * and the SDL queue behind a driver chosen through SDL_AUDIODRIVER. That variable belongs to the
 * whole process and SDL reads it when audio starts, so a test that needs a driver sets it before
 * its first sound. The clock tests pin the time of day to check its text, then read the real clock
 * and check what holds at any hour.
 */
#include "platform/tone.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sdl_tone.h"

namespace {

TEST(Tone, EverySoundIsRecordedEvenWhenSilent) {
  auto platform = makeHeadlessPlatform();
  ASSERT_EQ(platform->tone.backend, &SilentTone);
  sound(*platform, 440, 9.1f);
  sound(*platform, 32767, 2);
  bell(*platform);
  // An assertion rather than an expectation, because the lines below index three entries.
  ASSERT_EQ(platform->tone.played.size(), 3u);
  EXPECT_EQ(platform->tone.played[0].frequency, 440);
  EXPECT_FLOAT_EQ(platform->tone.played[0].ticks, 9.1f);
  EXPECT_EQ(platform->tone.played[1].frequency, 32767);
  EXPECT_EQ(platform->tone.played[2].frequency, 0) << "a bell is recorded with frequency 0";
  EXPECT_GT(platform->tone.played[2].ticks, 0);
  EXPECT_EQ(platform->tone.audio, nullptr) << "silent: no audio device opened";
  closeTone(platform->tone);
}

// The samples of a tone: its length, its pitch (two sign changes a period), the rests silent,
// and the wave carried on from one tone to the next without a jump.
TEST(Tone, SquareWaveSamples) {
  // A tick is 1/18.2 second and the rate is 44100 samples a second, with the fraction dropped: a
  // bell of 3 ticks has 3 / 18.2 * 44100 = 7269.2, so 7269 samples. At 800 Hz that time holds
  // 263.7 half waves, hence 263 changes. One second of 440 Hz holds 880 half waves with 879
  // changes between them.
  struct Row {
    const char* name;
    int frequency;
    float ticks;
    std::size_t samples;
    int signChanges;  // -1: silence
  } rows[] = {
      {"one second of 440 Hz", 440, 18.2f, 44100, 879},
      {"a bell", 800, 3, 7269, 263},
      {"a rest", 32767, 9.1f, 22050, -1},
      {"frequency 0", 0, 1, 2423, -1},
      {"no time", 440, 0, 0, -1},
  };
  for (const Row& row : rows) {
    std::vector<std::int16_t> samples;
    double phase = 0;
    appendSquareWave(samples, phase, row.frequency, row.ticks);
    EXPECT_EQ(samples.size(), row.samples) << row.name;
    int changes = 0;
    bool silent = true;
    for (std::size_t index = 0; index < samples.size(); ++index) {
      silent = silent && samples[index] == 0;
      EXPECT_TRUE(samples[index] == 0 || std::abs(samples[index]) == ToneAmplitude) << row.name;
      // Starts at the second sample, since a change needs a neighbour before it; the first half
      // wave therefore counts for nothing.
      if (index > 0 && samples[index] != samples[index - 1]) ++changes;
    }
    if (row.signChanges < 0) {
      EXPECT_TRUE(silent) << row.name;
    } else {
      EXPECT_EQ(changes, row.signChanges) << row.name;
    }
  }
  // The phase is passed on from the first half to the second, so two tones of 9.1 ticks must give
  // the same samples as one of 18.2. Both lengths come to whole sample counts, 22050 twice against
  // 44100.
  std::vector<std::int16_t> whole, halves;
  double wholePhase = 0, halvesPhase = 0;
  appendSquareWave(whole, wholePhase, 440, 18.2f);
  appendSquareWave(halves, halvesPhase, 440, 9.1f);
  appendSquareWave(halves, halvesPhase, 440, 9.1f);
  EXPECT_EQ(halves, whole);
}

// Through SDL's dummy audio driver, which takes the queue in real time without a sound card.
TEST(Tone, SoundsQueueOneAfterAnother) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto platform = makeHeadlessPlatform();
  platform->tone.backend = &AudioQueueTone;
  sound(*platform, 440, 18.2f);    // one second
  sound(*platform, 32767, 18.2f);  // a rest: silence of the same length
  // Both sounds together last two seconds. The driver is already playing while this is read, so
  // the test allows up to half a second to have gone.
  const double queued = queuedToneSeconds(platform->tone);
  EXPECT_GT(queued, 1.5);
  EXPECT_LE(queued, 2.0);
  EXPECT_EQ(platform->tone.played.size(), 2u);
  closeTone(platform->tone);
  EXPECT_EQ(platform->tone.audio, nullptr);
  EXPECT_EQ(queuedToneSeconds(platform->tone), 0);
}

// A device that has played out its queue is closed after a while, so SDL's audio thread does not
// keep an idle program awake; the next tone opens it again.
TEST(Tone, AnAudioDeviceThatHasPlayedOutIsClosedAndOpenedAgain) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto platform = makeHeadlessPlatform();
  platform->tone.backend = &AudioQueueTone;
  // The release delay is measured on the steady clock, which stands still at 100 here, while the
  // dummy driver plays in real time. The test can thus let the tone run out without the delay
  // running too.
  platform->clock.steadyFixed = true;
  platform->clock.steadyFixedSeconds = 100;
  // The result is a time on the steady clock, not a duration; infinity means there is nothing to
  // wait for.
  EXPECT_EQ(releaseIdleAudio(*platform), std::numeric_limits<double>::infinity()) << "none open";
  sound(*platform, 440, 0.5f);
  EXPECT_GT(releaseIdleAudio(*platform), 100 + AudioReleaseSeconds) << "still playing";
  // The tone lasts 0.5 / 18.2 s, about 27 ms. The 400 tries of 5 ms bound the wait at roughly two
  // seconds, so a queue that never empties fails the assertion below instead of hanging.
  for (int tries = 0; tries < 400 && queuedToneSeconds(platform->tone) > 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(queuedToneSeconds(platform->tone), 0);
  EXPECT_EQ(releaseIdleAudio(*platform), 100 + AudioReleaseSeconds) << "just played out";
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // Moves the clock exactly to the time returned above, which shows that the device is closed at
  // that moment and not just after it.
  platform->clock.steadyFixedSeconds += AudioReleaseSeconds;
  EXPECT_EQ(releaseIdleAudio(*platform), std::numeric_limits<double>::infinity());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closed";
  bell(*platform);
  EXPECT_GT(queuedToneSeconds(platform->tone), 0) << "opened again";
  closeTone(platform->tone);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Without an audio device the program says so once; the sound library adds nothing.
TEST(Tone, NoSoundDeviceIsSaidOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto platform = makeHeadlessPlatform();
  platform->options.programName = "veldor";
  platform->tone.backend = &AudioQueueTone;
  testing::internal::CaptureStderr();
  sound(*platform, 440, 1);
  bell(*platform);
  const std::string said = testing::internal::GetCapturedStderr();
  // Cleared before the checks so that tests running later in this process do not inherit a driver
  // that cannot start.
  unsetenv("SDL_AUDIODRIVER");
  // Comparing the whole captured text proves both halves of the rule: two sounds give one message,
  // and no other line reaches stderr.
  EXPECT_EQ(said, "veldor: no sound device: tones are recorded but not played\n");
  EXPECT_EQ(platform->tone.played.size(), 2u);
  EXPECT_EQ(queuedToneSeconds(platform->tone), 0);
  closeTone(platform->tone);
}

TEST(Clock, FixedClockGivesItsTimeAndText) {
  // The text drops the fraction of a second: 45296.99 is 12 * 3600 + 34 * 60 + 56.99 and reads
  // 12:34:56. Rounding would turn 86399.9 into a 24th hour.
  struct Row {
    double seconds;
    const char* text;
  } rows[] = {
      {0, "00:00:00"},
      {3661.5, "01:01:01"},
      {45296.99, "12:34:56"},
      {86399.9, "23:59:59"},
  };
  auto platform = makeHeadlessPlatform();
  platform->clock.fixed = true;
  for (const Row& row : rows) {
    platform->clock.fixedSeconds = row.seconds;
    EXPECT_EQ(timeOfDayText(*platform), row.text) << row.seconds;
    EXPECT_FLOAT_EQ(secondsSinceMidnight(*platform), static_cast<float>(row.seconds));
  }
}

TEST(Clock, RealClockCountsWholeTicksSinceMidnight) {
  auto platform = makeHeadlessPlatform();
  const float seconds = secondsSinceMidnight(*platform);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
  const double ticks = static_cast<double>(seconds) * 18.2;
  EXPECT_NEAR(ticks, std::round(ticks), 0.2);  // float precision near midnight's end is ~0.008 s
  const std::string text = timeOfDayText(*platform);
  ASSERT_EQ(text.size(), 8u);
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  const double before = monotonicSeconds();
  EXPECT_GE(monotonicSeconds(), before);
}

}  // namespace
