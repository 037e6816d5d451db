#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace {

constexpr double SecondsPerDay = 24 * 60 * 60;
constexpr double ClockTicksPerSecond = 18.2;  // TicksPerSecond as a double, without float rounding

// Seconds since local midnight, to the microsecond, or the fixed value of a test clock.
double localSecondsSinceMidnight(const Platform& platform) {
  if (platform.clock.fixed) return platform.clock.fixedSeconds;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  const double fraction = std::chrono::duration<double>(
                              sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
                              .count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

// A fixed clock gives its value as it is; the real one counts whole ticks of 1/18.2 s.
float secondsSinceMidnight(const Platform& platform) {
  const double seconds = localSecondsSinceMidnight(platform);
  if (platform.clock.fixed) return static_cast<float>(seconds);
  const double ticks = std::floor(seconds * ClockTicksPerSecond);
  return static_cast<float>(ticks / ClockTicksPerSecond);
}

std::string timeOfDayText(const Platform& platform) {
  double seconds = std::floor(localSecondsSinceMidnight(platform));
  seconds = std::fmod(std::fmod(seconds, SecondsPerDay) + SecondsPerDay, SecondsPerDay);
  const int whole = static_cast<int>(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double steadySeconds(const Platform& platform) {
  return platform.clock.steadyFixed ? platform.clock.steadyFixedSeconds : monotonicSeconds();
}
