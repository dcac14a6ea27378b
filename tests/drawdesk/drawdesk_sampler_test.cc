#include "tests/drawdesk/sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "tests/drawdesk/draw_pools.h"

namespace {

TEST(DrawSampler, RefusesTooFewNamesOrCodesOrNoTriple) {
  struct Case {
    const char* what;
    Tickets tickets;
    DrawVerdict verdict;
  } cases[] = {
      {"empty", {}, DrawVerdict::kFewNames},
      {"two callers", {{"A", "X1"}, {"B", "X2"}, {"A", "X3"}, {"B", "X4"}}, DrawVerdict::kFewNames},
      {"two codes", {{"A", "X1"}, {"B", "X2"}, {"C", "X1"}}, DrawVerdict::kFewCodes},
      {"names differ only in case count as different", {{"A", "X1"}, {"a", "X2"}, {"B", "X3"}},
       DrawVerdict::kReady},
      // Three of each, yet A and B share their only code.
      {"no triple", {{"A", "X"}, {"B", "X"}, {"C", "Y"}, {"C", "Z"}}, DrawVerdict::kNoTriple},
      {"just three", {{"A", "X"}, {"B", "Y"}, {"C", "Z"}}, DrawVerdict::kReady},
  };
  for (auto& c : cases) {
    DrawPool pool;
    EXPECT_EQ(SamplerPool(c.tickets, pool), c.verdict) << c.what;
  }
}

TEST(DrawSampler, CountsAndWeightsMatchEnumeration) {
  // Small pools of many shapes: the per-record weights must equal the number of valid
  // (second, third) pairs after that record, found by enumeration.
  SeedRandomWith(7);
  for (int round = 0; round < 300; ++round) {
    Tickets t = RandomSmallPool(10, 5, 6);
    const size_t size = t.size();
    std::vector<uint64_t> expected(size, 0);
    for (auto& triple : ValidTriples(t)) ++expected[std::get<0>(triple)];
    DrawPool pool;
    DrawVerdict v = SamplerPool(t, pool);
    uint64_t total = 0;
    for (uint64_t e : expected) total += e;
    if (v != DrawVerdict::kReady) {
      EXPECT_EQ(total, 0u) << "round " << round;
      continue;
    }
    EXPECT_EQ(pool.weight, expected) << "round " << round;
    EXPECT_EQ(ValidTripleCount(pool), total);
  }
}

TEST(DrawSampler, OnlyOneTripleSetIsPossible) {
  // Only ANN/1, BOB/2 and CY/3 fit together (the other tickets share a name or a code with
  // every partner), so every draw is an order of these three.
  Tickets t = {{"ANN", "1"}, {"ANN", "2"}, {"BOB", "2"}, {"CY", "3"}, {"CY", "2"}, {"ANN", "3"}};
  DrawPool pool;
  ASSERT_EQ(SamplerPool(t, pool), DrawVerdict::kReady);
  EXPECT_EQ(ValidTripleCount(pool), 6u);
  SeedRandomWith(1);
  std::set<std::tuple<size_t, size_t, size_t>> seen;
  for (int i = 0; i < 200; ++i) {
    DrawTriple d = DrawWinners(pool);
    seen.emplace(d.first, d.second, d.third);
  }
  std::set<std::tuple<size_t, size_t, size_t>> all = {{0, 2, 3}, {0, 3, 2}, {2, 0, 3},
                                                      {2, 3, 0}, {3, 0, 2}, {3, 2, 0}};
  EXPECT_EQ(seen, all);
}

TEST(DrawSampler, DistributionEqualsRepeatUntilDifferent) {
  const Tickets& t = kLopsided;
  auto triples = ValidTriples(t);
  ASSERT_GT(triples.size(), 20u);
  std::map<std::tuple<size_t, size_t, size_t>, int> index;
  for (size_t i = 0; i < triples.size(); ++i) index[triples[i]] = static_cast<int>(i);

  DrawPool pool;
  ASSERT_EQ(SamplerPool(t, pool), DrawVerdict::kReady);
  EXPECT_EQ(ValidTripleCount(pool), triples.size());

  SeedRandomWith(20240501);
  const int draws = 400000;
  std::vector<int> observed(triples.size(), 0);
  for (int n = 0; n < draws; ++n) {
    DrawTriple d = DrawWinners(pool);
    auto it = index.find({d.first, d.second, d.third});
    ASSERT_NE(it, index.end()) << "drew an invalid triple " << d.first << " " << d.second << " "
                               << d.third;
    ++observed[it->second];
  }
  const double expected = double(draws) / double(triples.size());
  const double chi = ChiSquare(observed, expected);
  EXPECT_LT(chi, ChiSquareCritical(double(triples.size() - 1)))
      << triples.size() << " triples, expected " << expected << " each";
}

TEST(DrawSampler, FirstPlaceMarginalsOfADominantHolder) {
  // 1000 tickets of ANN and one each of BOB and CY: every valid triple holds BOB, CY and
  // one ANN ticket, so each place goes to ANN in one third of the draws.
  Tickets t;
  for (int i = 0; i < 1000; ++i) t.emplace_back("ANN", "A" + std::to_string(i));
  t.emplace_back("BOB", "B1");
  t.emplace_back("CY", "C1");
  DrawPool pool;
  ASSERT_EQ(SamplerPool(t, pool), DrawVerdict::kReady);
  EXPECT_EQ(ValidTripleCount(pool), 6000u);
  SeedRandomWith(3);
  int annFirst = 0;
  const int draws = 30000;
  for (int n = 0; n < draws; ++n) {
    DrawTriple d = DrawWinners(pool);
    ASSERT_TRUE(Valid(t, d.first, d.second, d.third));
    if (t[d.first].first == "ANN") ++annFirst;
  }
  // Binomial(30000, 1/3): standard deviation about 82; 5 of them either way.
  EXPECT_NEAR(annFirst, draws / 3, 410);
}

TEST(DrawSampler, TotalsBeyondSixtyFourBits) {
  // m tickets of m callers with m codes: every record starts (m - 1)(m - 2) pairs, and
  // m(m - 1)(m - 2) passes 2^64 between 2.6 and 2.7 million tickets.
  struct Case {
    uint64_t m;
    uint64_t count;  // saturated once past 2^64
  } cases[] = {
      {2600000, uint64_t{2600000} * 2599999 * 2599998},
      {2700000, ~uint64_t{0}},
  };
  for (auto& c : cases) {
    std::vector<uint32_t> ids(c.m);
    for (uint32_t i = 0; i < c.m; ++i) ids[i] = i;
    DrawPool pool;
    ASSERT_EQ(PrepareDraw(ids, uint32_t(c.m), ids, uint32_t(c.m), pool), DrawVerdict::kReady) << c.m;
    EXPECT_EQ(pool.weight.front(), (c.m - 1) * (c.m - 2)) << c.m;
    EXPECT_EQ(pool.weight.back(), (c.m - 1) * (c.m - 2)) << c.m;
    EXPECT_EQ(ValidTripleCount(pool), c.count) << c.m;
    SeedRandomWith(2);
    DrawTriple d = DrawWinners(pool);
    EXPECT_TRUE(d.first != d.second && d.first != d.third && d.second != d.third && d.third < c.m) << c.m;
  }
}

}  // namespace
