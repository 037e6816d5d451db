#pragma once
// A small linear congruential generator for the maps and files that tests and benchmarks make:
// the same numbers on every machine and every run, so a generated fixture never changes.
#include <cstdint>

struct RepeatableRandom {
  std::uint32_t seed;

  // The next 24 random bits (the generator's low bits are the least random: they are dropped).
  std::uint32_t nextBits() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  // A whole number from 0 to span - 1.
  int below(int span) { return static_cast<int>(nextBits() % static_cast<std::uint32_t>(span)); }
  // A number from 0 up to, but not including, 1.
  double unit() { return nextBits() / 16777216.0; }
};
