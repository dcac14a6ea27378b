#include "drawdesk/wide_total.h"

#include <bit>

#include "platform/random.h"

void Add(WideTotal& total, uint64_t value) {
  total.low += value;
  total.high += total.low < value ? 1 : 0;
}

void Add(WideTotal& total, const WideTotal& value) {
  Add(total, value.low);
  total.high += value.high;
}

void AddProduct(WideTotal& total, uint64_t value, uint32_t times) {
  // value * times = high * 2^32 + low, each part below 2^64.
  const uint64_t low = (value & 0xffffffffu) * times, high = (value >> 32) * times;
  Add(total, low);
  Add(total, high << 32);
  total.high += high >> 32;
}

bool Below(const WideTotal& a, const WideTotal& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// 32 random bits at a time, cut to the width of n - 1, until the value falls below n.
WideTotal RandomBelowWide(const WideTotal& n) {
  if (n.high == 0) return WideTotal{.high = 0, .low = RandomBelow(n.low)};
  const uint64_t lastHigh = n.low == 0 ? n.high - 1 : n.high;  // the high half of n - 1
  const int bits = 64 + std::bit_width(lastHigh);
  for (;;) {
    WideTotal u;
    for (int have = 0; have < bits; have += 32) {
      u.high = u.high << 32 | u.low >> 32;
      u.low = u.low << 32 | RandomBelow(uint64_t{1} << 32);
    }
    if (bits < 128) u.high &= (uint64_t{1} << (bits - 64)) - 1;
    if (Below(u, n)) return u;
  }
}
