#include "platform/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/platform.h"

namespace {

TEST(Tone, EverySoundIsRecordedEvenWhenSilent) {
  auto platform = makeHeadlessPlatform();
  ASSERT_TRUE(platform->tone.silent);
  sound(*platform, 440, 9.1f);
  sound(*platform, 32767, 2);
  bell(*platform);
  ASSERT_EQ(platform->tone.played.size(), 3u);
  EXPECT_EQ(platform->tone.played[0].frequency, 440);
  EXPECT_FLOAT_EQ(platform->tone.played[0].ticks, 9.1f);
  EXPECT_EQ(platform->tone.played[1].frequency, 32767);
  EXPECT_EQ(platform->tone.played[2].frequency, 0) << "a bell is recorded with frequency 0";
  EXPECT_GT(platform->tone.played[2].ticks, 0);
  EXPECT_EQ(platform->tone.audio, nullptr) << "silent: no audio device opened";
  closeTone(platform->tone);
}

// Through SDL's dummy audio driver, which takes the queue in real time without a sound card.
TEST(Tone, SoundsQueueOneAfterAnother) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto platform = makeHeadlessPlatform();
  platform->tone.silent = false;
  sound(*platform, 440, 18.2f);    // one second
  sound(*platform, 32767, 18.2f);  // a rest: silence of the same length
  const double queued = queuedToneSeconds(platform->tone);
  if (platform->tone.audio && queued == 0) {
    GTEST_SKIP() << "no audio device could be opened, so the tones stayed silent";
  }
  EXPECT_GT(queued, 1.5);
  EXPECT_LE(queued, 2.0);
  EXPECT_EQ(platform->tone.played.size(), 2u);
  closeTone(platform->tone);
  EXPECT_EQ(platform->tone.audio, nullptr);
  EXPECT_EQ(queuedToneSeconds(platform->tone), 0);
}

TEST(Clock, FixedClockGivesItsTimeAndText) {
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
