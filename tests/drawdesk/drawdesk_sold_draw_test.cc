#include "drawdesk/sold_draw.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/data_file.h"
#include "tests/drawdesk/sampler.h"
#include "platform/random.h"
#include "tests/data_errors.h"
#include "tests/drawdesk/draw_pools.h"
#include "tests/temp_dir.h"

namespace {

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
    Tickets t = RandomSmallPool(12, 5, 8);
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

namespace {

SoldOutcome DrawFromFile(const std::string& path, int tries) { return DrawSoldWinners(IndexSold(path), tries); }

// Draws from the file `draws` times with `tries`: every pick a valid triple whose winners
// are the tickets of its records, the triples equally likely (chi-square).
void ExpectUniform(const Tickets& t, int tries, int draws, const std::string& what) {
  TempDir dir;
  WriteBytes(dir / "sold.dat", SoldText(t));
  SoldIndex index = IndexSold(dir / "sold.dat");
  auto triples = ValidTriples(t);
  std::map<std::tuple<size_t, size_t, size_t>, int> number;
  for (size_t i = 0; i < triples.size(); ++i) number[triples[i]] = static_cast<int>(i);
  std::vector<int> observed(triples.size(), 0);
  for (int n = 0; n < draws; ++n) {
    SoldOutcome got = DrawSoldWinners(index, tries);
    ASSERT_EQ(got.verdict, DrawVerdict::kReady) << what;
    const DrawTriple& r = got.picks.records;
    auto it = number.find({r.first, r.second, r.third});
    ASSERT_NE(it, number.end()) << what << ": drew an invalid triple";
    EXPECT_EQ(got.picks.winners[0], (TicketLine{t[r.first].first, t[r.first].second})) << what;
    EXPECT_EQ(got.picks.winners[2], (TicketLine{t[r.third].first, t[r.third].second})) << what;
    ++observed[it->second];
  }
  const double expected = double(draws) / double(triples.size());
  EXPECT_LT(ChiSquare(observed, expected), ChiSquareCritical(double(triples.size() - 1)))
      << what << ": " << triples.size() << " triples, expected " << expected << " each";
}

}  // namespace

TEST(SoldWinners, EveryValidTripleEquallyLikelyWhicheverWayTheDrawIsMade) {
  // Codes shared across callers and within one; a try finds one of the 78 valid triples
  // about one time in seven: with one try most draws are made by the exact passes, with
  // four about half of them, with 64 almost none.
  const Tickets shared = {{"ANN", "A1"}, {"ANN", "A2"}, {"ANN", "A2"}, {"BOB", "B1"},
                          {"BOB", "A1"}, {"CY", "C1"},  {"CY", "B1"},  {"DEE", "B1"}};
  SeedRandomWith(424242);
  for (int tries : {1, 4, 64}) ExpectUniform(shared, tries, 3900, "tries " + std::to_string(tries));
  // One try in eleven finds one: three callers, one holding most of the tickets.
  Tickets few;
  for (int i = 0; i < 5; ++i) few.emplace_back("ANN", "A" + std::to_string(i));
  few.emplace_back("BOB", "B1");
  few.emplace_back("CY", "C1");
  ExpectUniform(few, kSoldDrawTries, 1500, "three callers");
}

TEST(SoldWinners, WithoutTriesItIsTheExactDraw) {
  TempDir dir;
  WriteBytes(dir / "sold.dat", SoldText(kLopsided));
  SoldDraw exact = PrepareSoldDraw(dir / "sold.dat");
  for (int seed = 1; seed <= 20; ++seed) {
    SeedRandomWith(static_cast<uint64_t>(seed));
    SoldPicks want = DrawFromSold(exact);
    SeedRandomWith(static_cast<uint64_t>(seed));
    SoldOutcome got = DrawFromFile(dir / "sold.dat", 0);
    ASSERT_EQ(got.verdict, DrawVerdict::kReady);
    EXPECT_EQ(got.picks.winners, want.winners) << "seed " << seed;
  }
}

TEST(SoldWinners, RefusesAsTheSamplerDoes) {
  const Tickets cases[] = {
      {},
      {{"A", "X1"}, {"B", "X2"}, {"A", "X3"}},
      {{"A", "X1"}, {"B", "X2"}, {"C", "X1"}},
      {{"A", "X"}, {"B", "X"}, {"C", "Y"}, {"C", "Z"}},
  };
  TempDir dir;
  for (const Tickets& t : cases) {
    WriteBytes(dir / "sold.dat", SoldText(t));
    DrawPool pool;
    EXPECT_EQ(DrawFromFile(dir / "sold.dat", kSoldDrawTries).verdict, SamplerPool(t, pool)) << SoldText(t);
  }
  EXPECT_EQ(DataErrorOf([&] { DrawFromFile(dir / "missing.dat", 1); }), dir / "missing.dat: the file is missing");
}

namespace {

// One caller's lines run over every part's edge; codes of a small pool come round in every
// part, within that caller and across callers; a few codes occur once.
Tickets AcrossParts() {
  SeedRandomWith(3);
  Tickets t;
  for (int r = 0; r < 600; ++r) {
    std::string name = r % 50 == 7 ? "CALLER " + std::to_string(RandomBelow(4)) : "WHALE";
    std::string code = RandomBelow(20) == 0 ? "ONCE" + std::to_string(r) : "POOL" + std::to_string(RandomBelow(9));
    t.emplace_back(name, code);
  }
  return t;
}

}  // namespace

TEST(SoldDraw, PartsSideBySideFindAndDrawWhatOnePartDoes) {
  const Tickets t = AcrossParts();
  TempDir dir;
  WriteBytes(dir / "sold.dat", SoldText(t));
  ExpectSameAsTheSampler(t, 5, "one part");
  const SoldDraw whole = PrepareSoldDraw(dir / "sold.dat");
  ASSERT_EQ(whole.verdict, DrawVerdict::kReady);
  const std::string classes = SoldClassesText(whole);
  ASSERT_NE(classes.find("WHALE,POOL3: "), std::string::npos) << classes;
  // A narrower hash makes codes meet at one hash, in a part and across parts.
  for (int parts : {2, 3, 7, 16}) {
    for (uint64_t mask : {~uint64_t{0}, uint64_t{0xff}, uint64_t{3}}) {
      const std::string what = std::to_string(parts) + " parts, hash mask " + std::to_string(mask);
      const SoldIndex index = IndexSold(dir / "sold.dat", {.parts = parts, .smallestPart = 1});
      ASSERT_EQ(index.parts.size(), static_cast<size_t>(parts)) << what;
      const SoldDraw split = PrepareSoldDraw(index, {.hashMask = mask});
      ASSERT_EQ(split.verdict, DrawVerdict::kReady) << what;
      EXPECT_EQ(SoldClassesText(split), classes) << what;
      EXPECT_EQ(SoldValidTriples(split), SoldValidTriples(whole)) << what;
      for (int seed = 1; seed <= 5; ++seed) {
        SeedRandomWith(static_cast<uint64_t>(seed));
        const SoldPicks want = DrawFromSold(whole);
        SeedRandomWith(static_cast<uint64_t>(seed));
        const SoldPicks got = DrawFromSold(split, &index);
        EXPECT_EQ(std::vector<size_t>({got.records.first, got.records.second, got.records.third}),
                  std::vector<size_t>({want.records.first, want.records.second, want.records.third}))
            << what << " seed " << seed;
        EXPECT_EQ(got.winners, want.winners) << what << " seed " << seed;
      }
    }
  }
}

TEST(SoldDraw, AFileChangedSinceItsIndexIsToldByItsLineInTheWholeFile) {
  const Tickets t = AcrossParts();
  const std::string text = SoldText(t);
  TempDir dir;
  WriteBytes(dir / "sold.dat", text);
  const SoldIndex index = IndexSold(dir / "sold.dat", {.parts = 3, .smallestPart = 1});
  ASSERT_EQ(index.parts.size(), 3u);
  // Ticket 501 (in the last part) rewritten with the same length: without its code, or as
  // two tickets.
  const size_t at = SoldText(Tickets(t.begin(), t.begin() + 500)).size();
  ASSERT_GT(static_cast<int64_t>(at), index.parts[2].offset);
  const size_t length = SoldText({t[500]}).size();
  ASSERT_GE(length, 17u);
  const std::string noCode = "\"" + std::string(length - 4, 'X') + "\"\r\n";
  const std::string two = SoldText({{"A", "B"}, {std::string(length - 17, 'Y'), "C"}});
  struct Case {
    std::string line;
    std::string error;
  } cases[] = {
      {noCode, dir / "sold.dat line 501: ticket code is missing"},
      {two, dir / "sold.dat: the file changed while the winners were drawn"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), length);
    std::string changed = text;
    changed.replace(at, length, c.line);
    WriteBytes(dir / "sold.dat", changed);
    EXPECT_EQ(DataErrorOf([&] { PrepareSoldDraw(index); }), c.error);
  }
}
