#include "drawdesk/sold_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/data_file.h"
#include "drawdesk/sampler.h"
#include "platform/random.h"
#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

using Tickets = std::vector<std::pair<std::string, std::string>>;  // name, code

std::string SoldText(const Tickets& tickets) {
  std::string text;
  for (auto& [n, c] : tickets) text += "\"" + n + "\",\"" + c + "\"\r\n";
  return text;
}

DrawVerdict SamplerPool(const Tickets& tickets, DrawPool& pool) {
  std::vector<std::string_view> names, codes;
  for (auto& [n, c] : tickets) {
    names.push_back(n);
    codes.push_back(c);
  }
  InternedTexts n = InternTexts(names), c = InternTexts(codes);
  return PrepareDraw(n.ids, n.distinct, c.ids, c.distinct, pool);
}

// The draw from the file must be the sampler's: the same verdict, the same number of valid
// triples, and for the same seed the same three records.
void ExpectSameAsTheSampler(const Tickets& tickets, int seeds, const std::string& what) {
  TempDir dir;
  WriteBytes(dir / "sold.dat", SoldText(tickets));
  SoldDraw draw = PrepareSoldDraw(dir / "sold.dat");
  DrawPool pool;
  DrawVerdict verdict = SamplerPool(tickets, pool);
  ASSERT_EQ(draw.verdict, verdict) << what;
  EXPECT_EQ(draw.tickets, static_cast<int64_t>(tickets.size())) << what;
  if (verdict != DrawVerdict::kReady) return;
  EXPECT_EQ(SoldValidTriples(draw), ValidTripleCount(pool)) << what;
  for (int seed = 1; seed <= seeds; ++seed) {
    SeedRandomWith(static_cast<uint64_t>(seed));
    DrawTriple want = DrawWinners(pool);
    SeedRandomWith(static_cast<uint64_t>(seed));
    SoldPicks got = DrawFromSold(draw);
    ASSERT_EQ(std::vector<size_t>({got.records.first, got.records.second, got.records.third}),
              std::vector<size_t>({want.first, want.second, want.third}))
        << what << " seed " << seed;
    EXPECT_EQ(got.winners[0].name, tickets[want.first].first) << what;
    EXPECT_EQ(got.winners[2].code, tickets[want.third].second) << what;
  }
}

}  // namespace

TEST(SoldDraw, PicksWhatTheSamplerPicksOnSmallPoolsOfEveryShape) {
  SeedRandomWith(11);
  for (int round = 0; round < 300; ++round) {
    size_t size = 3 + RandomBelow(12);
    uint64_t names = 2 + RandomBelow(5), codes = 2 + RandomBelow(8);
    Tickets t;
    for (size_t r = 0; r < size; ++r)
      t.emplace_back(std::string(1, char('A' + RandomBelow(names))), "C" + std::to_string(RandomBelow(codes)));
    uint64_t state = RandomBelow(uint64_t{1} << 40);
    ExpectSameAsTheSampler(t, 5, "round " + std::to_string(round));
    SeedRandomWith(state);  // the shapes go on from where they were
  }
}

TEST(SoldDraw, PicksWhatTheSamplerPicksOnARoundOfManyTickets) {
  // Codes mostly once, some shared among callers and within one; one caller holds a third.
  SeedRandomWith(5);
  Tickets t;
  for (int r = 0; r < 30000; ++r) {
    std::string name = r % 3 == 0 ? "WHALE" : "CALLER " + std::to_string(RandomBelow(400));
    std::string code = RandomBelow(10) == 0 ? "SHAR" + std::to_string(RandomBelow(50)) : "CODE" + std::to_string(r);
    t.emplace_back(name, code);
  }
  ExpectSameAsTheSampler(t, 20, "30000 tickets");
}

TEST(SoldDraw, RefusesAsTheSamplerDoes) {
  struct Case {
    const char* what;
    Tickets tickets;
  } cases[] = {
      {"empty", {}},
      {"two callers", {{"A", "X1"}, {"B", "X2"}, {"A", "X3"}}},
      {"two codes", {{"A", "X1"}, {"B", "X2"}, {"C", "X1"}}},
      {"no triple", {{"A", "X"}, {"B", "X"}, {"C", "Y"}, {"C", "Z"}}},
      {"just three", {{"A", "X"}, {"B", "Y"}, {"C", "Z"}}},
  };
  for (const Case& c : cases) ExpectSameAsTheSampler(c.tickets, 3, c.what);
}

TEST(SoldDraw, MalformedOrMissingFile) {
  TempDir dir;
  EXPECT_EQ(DataErrorOf([&] { PrepareSoldDraw(dir / "sold.dat"); }), dir / "sold.dat: the file is missing");
  WriteBytes(dir / "sold.dat", "\"A\",\"B1\"\r\n\"C\"\r\n");
  EXPECT_EQ(DataErrorOf([&] { PrepareSoldDraw(dir / "sold.dat"); }), dir / "sold.dat line 2: ticket code is missing");
}
