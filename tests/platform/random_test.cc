/*
 * Checks that a fixed seed repeats its sequence, a fresh seed changes it, and draws stay in range
 * and spread evenly.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, FixedSeedRepeats) {
  SeedRandomWith(42);
  std::vector<double> a;
  for (int i = 0; i < 5; ++i) a.push_back(RandomUnit());
  SeedRandomWith(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomUnit(), a[i]);
}

TEST(Random, SeedingFromTheDeviceDiffersEachTime) {
  SeedRandom();
  double a = RandomUnit(), b = RandomUnit();
  SeedRandom();
  // Two draws are compared, so one chance match does not fail the test.
  EXPECT_FALSE(RandomUnit() == a && RandomUnit() == b);
}

TEST(Random, UnitIsInHalfOpenRangeAndEvenlySpread) {
  SeedRandomWith(7);
  const int kDraws = 200000;
  int buckets[10] = {};
  for (int i = 0; i < kDraws; ++i) {
    double r = RandomUnit();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // A value below 1 keeps the index at 9 or less.
    ++buckets[static_cast<int>(r * 10)];
  }
  for (int b : buckets) EXPECT_NEAR(b, kDraws / 10, kDraws / 100);  // 10 % of the expected count
}

TEST(Random, BelowCoversEveryValueEvenly) {
  SeedRandomWith(9);
  // With one possible value the result must be 0.
  EXPECT_EQ(RandomBelow(1), 0u);
  int counts[25] = {};
  const int kDraws = 250000;
  for (int i = 0; i < kDraws; ++i) {
    uint64_t v = RandomBelow(25);
    ASSERT_LT(v, 25u);
    ++counts[v];
  }
  // Each value is expected 10000 times, give or take 1000.
  for (int c : counts) EXPECT_NEAR(c, kDraws / 25, kDraws / 250);
}
