#pragma once
#include <string>

struct Platform;

struct Clock {
  bool fixed = false;        // tests: the time of day stands at fixedSeconds
  double fixedSeconds = 0;
  bool steadyFixed = false;  // tests: the steady clock stands at steadyFixedSeconds
  double steadyFixedSeconds = 0;
};

// Seconds since midnight, local time, at the 1/18.2 s tick resolution, as a 32-bit float.
float secondsSinceMidnight(const Platform& platform);
// "hh:mm:ss".
std::string timeOfDayText(const Platform& platform);
// Monotonic seconds for timing waits (not tick-rounded).
double monotonicSeconds();
// The platform's steady clock, which times key-script waits and grace times: monotonicSeconds,
// or steadyFixedSeconds when a test holds it.
double steadySeconds(const Platform& platform);
