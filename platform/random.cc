/*
 * Draws random numbers from one shared generator, which the first draw seeds from entropy and the
 * clock unless a caller has seeded it already.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 gen;
  return gen;
}

// Set by both seeding functions, so that a first draw does not overwrite a fixed seed.
bool gSeeded = false;

void SeedIfNeeded() {
  if (!gSeeded) SeedRandom();
}

}  // namespace

void SeedRandom() {
  std::random_device device;
  uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  uint64_t clock = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // seed_seq keeps 32 bits of each value, hence the halves.
  std::seed_seq seq{static_cast<uint32_t>(entropy), static_cast<uint32_t>(entropy >> 32),
                    static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
  Generator().seed(seq);
  gSeeded = true;
}

void SeedRandomWith(uint64_t seed) {
  Generator().seed(seed);
  gSeeded = true;
}

double RandomUnit() {
  SeedIfNeeded();
  // The top 53 bits as a fraction: exactly uniform on the doubles k / 2^53, never 1.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

uint64_t RandomBelow(uint64_t n) {
  SeedIfNeeded();
  // Also keeps a zero n away from the modulo below.
  if (n <= 1) return 0;
  // Rejection keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t v;
  // The limit is a multiple of n: for n = 10, the top six values are drawn again.
  do {
    v = Generator()();
  } while (v >= limit);
  return v % n;
}
