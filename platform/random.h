// The random source: a 64-bit Mersenne Twister, seeded from std::random_device mixed
// with the time of day, so a draw cannot be foreseen from the clock.
#pragma once

#include <cstdint>

// Seeds from the random device and the time of day.
void SeedRandom();
// Seeds with a fixed value (tests and reproducible benchmarks).
void SeedRandomWith(uint64_t seed);
// Uniform double in [0, 1).
double RandomUnit();
// Uniform integer in [0, n); n must be at least 1.
uint64_t RandomBelow(uint64_t n);
