/*
 * Checks arithmetic on totals held as two 64-bit halves, worth high * 2^64 + low, and random draws
 * below such totals. The sums are chosen so that carries fall at the very edge of the low half.
 * The draw tests seed the random source first, so each run sees the same values, and one of them
 * relies on Below to judge what was drawn.
 */
#include "drawdesk/wide_total.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "platform/random.h"

namespace {

// 2^64 - 1, the last low half before a carry: adding 1 gives low 0 and one more in high.
constexpr uint64_t kMax = ~uint64_t{0};

TEST(WideTotal, AddCarriesIntoTheHighHalf) {
  struct Case {
    WideTotal start;
    uint64_t add;
    WideTotal sum;
  } cases[] = {
      {{0, 0}, 5, {0, 5}},
      {{0, kMax}, 1, {1, 0}},
      {{0, kMax}, kMax, {1, kMax - 1}},
      {{7, kMax - 2}, 3, {8, 0}},
      {{7, 1}, kMax - 1, {7, kMax}},
  };
  for (auto& c : cases) {
    WideTotal t = c.start;
    Add(t, c.add);
    EXPECT_EQ(t.high, c.sum.high) << c.start.high << ":" << c.start.low << " + " << c.add;
    EXPECT_EQ(t.low, c.sum.low) << c.start.high << ":" << c.start.low << " + " << c.add;
    // The same added as a wide value, with a high half of its own.
    WideTotal w = c.start;
    // The high halves add up along with the carry: {0, kMax} + {2, 1} gives {3, 0}.
    Add(w, WideTotal{.high = 2, .low = c.add});
    EXPECT_EQ(w.high, c.sum.high + 2) << c.start.high << ":" << c.start.low << " + 2:" << c.add;
    EXPECT_EQ(w.low, c.sum.low) << c.start.high << ":" << c.start.low << " + 2:" << c.add;
  }
}

// A product can need 96 bits, and adding its low half to the start can carry once more. In the
// last case 2^32 * 2^31 = 2^63 is added to a low half of 2^64 - 2, which leaves 2^63 - 2 and
// raises high from 1 to 2.
TEST(WideTotal, AddProductCarriesEveryPartOfTheProduct) {
  struct Case {
    WideTotal start;
    uint64_t value;
    uint32_t times;
    WideTotal sum;
  } cases[] = {
      {{0, 0}, 7, 6, {0, 42}},
      {{0, 0}, uint64_t{1} << 62, 4, {1, 0}},
      {{0, 0}, kMax, 0xffffffffu, {0xfffffffeu, kMax - 0xfffffffeu}},  // (2^64 - 1)(2^32 - 1)
      {{0, 0}, 0x123456789abcdefu, 1000, {0x4, 0x71c71c71c71c6d98u}},
      {{5, kMax}, 1, 1, {6, 0}},
      {{1, kMax - 1}, uint64_t{1} << 32, 0x80000000u, {2, (uint64_t{1} << 63) - 2}},  // 2^63 more
  };
  for (auto& c : cases) {
    WideTotal t = c.start;
    AddProduct(t, c.value, c.times);
    EXPECT_EQ(t.high, c.sum.high) << c.value << " * " << c.times;
    EXPECT_EQ(t.low, c.sum.low) << c.value << " * " << c.times;
  }
}

TEST(WideTotal, BelowComparesTheHighHalfFirst) {
  struct Case {
    WideTotal a, b;
    bool below;
  } cases[] = {
      {{0, 1}, {0, 2}, true}, {{0, 2}, {0, 2}, false}, {{0, kMax}, {1, 0}, true},
      {{1, 0}, {0, kMax}, false}, {{2, 0}, {2, 1}, true}, {{3, 5}, {2, 9}, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(Below(c.a, c.b), c.below) << c.a.high << ":" << c.a.low << " < " << c.b.high << ":" << c.b.low;
}

TEST(WideTotal, BelowTwoToTheSixtyFourItDrawsWhatRandomBelowDraws) {
  for (uint64_t n : {uint64_t{1}, uint64_t{10}, uint64_t{1} << 40, kMax}) {
    SeedRandomWith(11);
    uint64_t plain[20];
    for (auto& v : plain) v = RandomBelow(n);
    // The same seed again: all 20 draws agree only if the wide draw uses up the random source just
    // as the plain one does.
    SeedRandomWith(11);
    for (uint64_t v : plain) {
      WideTotal w = RandomBelowWide(WideTotal{.high = 0, .low = n});
      EXPECT_EQ(w.high, 0u);
      EXPECT_EQ(w.low, v) << n;
    }
  }
}

TEST(WideTotal, BeyondTwoToTheSixtyFourEveryBandIsReachedAndNothingAtOrPastTheBound) {
  // n, and the high halves a draw below n can have.
  struct Case {
    WideTotal n;
    std::set<uint64_t> highs;
  } cases[] = {
      {{3, 0}, {0, 1, 2}},
      {{1, uint64_t{1} << 63}, {0, 1}},  // 1.5 * 2^64: a third of the draws above 2^64
      {{4, 1}, {0, 1, 2, 3}},            // n - 1 = 4 * 2^64 takes a third bit in the high half
  };
  SeedRandomWith(5);
  for (auto& c : cases) {
    std::set<uint64_t> seen;
    // The rarest band listed holds about a quarter of the draws, so 400 all but surely reach each
    // one. For {4, 1} a high half of 4 is possible too, but only for one value in 2^66 + 1.
    for (int i = 0; i < 400; ++i) {
      WideTotal v = RandomBelowWide(c.n);
      ASSERT_TRUE(Below(v, c.n)) << v.high << ":" << v.low << " drawn below " << c.n.high << ":" << c.n.low;
      seen.insert(v.high);
    }
    EXPECT_EQ(seen, c.highs) << c.n.high << ":" << c.n.low;
  }
}

TEST(WideTotal, TheWidestBoundUsesEveryBit) {
  SeedRandomWith(9);
  int topBit = 0;
  // The shift leaves the top bit of high alone, set in about half the draws; the 50 allowed is
  // five standard deviations.
  for (int i = 0; i < 400; ++i) topBit += RandomBelowWide(WideTotal{.high = kMax, .low = kMax}).high >> 63 ? 1 : 0;
  // Binomial(400, 1/2): standard deviation 10.
  EXPECT_NEAR(topBit, 200, 50);
}

}  // namespace
