// The draw's total of weights: up to 2^90 (a billion records, each starting up to 2^60
// pairs), held in two 64-bit halves so that every target can sum it, 32-bit ARM too, which
// has no 128-bit integer type.
#pragma once

#include <cstdint>

struct WideTotal {
  uint64_t high = 0;
  uint64_t low = 0;
};

void Add(WideTotal& total, uint64_t value);
void Add(WideTotal& total, const WideTotal& value);
// Adds value * times (a weight held by several records alike), up to 2^96 at once.
void AddProduct(WideTotal& total, uint64_t value, uint32_t times);
bool Below(const WideTotal& a, const WideTotal& b);

// Uniform in [0, n), n >= 1, from the process's random source; for n below 2^64 the very
// value RandomBelow(n.low) gives.
WideTotal RandomBelowWide(const WideTotal& n);
