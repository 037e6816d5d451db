#pragma once
#include <string>

struct Platform;

struct Clock {
  bool fixed = false;        // tests: the clock stands at fixedSeconds
  double fixedSeconds = 0;
};

// Seconds since midnight, local time, at the 1/18.2 s tick resolution, as a 32-bit float.
float secondsSinceMidnight(const Platform& platform);
// "hh:mm:ss".
std::string timeOfDayText(const Platform& platform);
// Monotonic seconds for timing waits (not tick-rounded).
double monotonicSeconds();
