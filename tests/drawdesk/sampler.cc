#include "tests/drawdesk/sampler.h"

#include <bit>
#include <functional>
#include <limits>
#include <utility>

#include "drawdesk/wide_total.h"
#include "platform/random.h"

// Records are the edges of a graph between names and codes; a valid triple is three
// edges that share no name and no code (ordered). The first record is drawn with a
// weight equal to the number of valid ordered pairs that can follow it, the second with
// the number of thirds that can follow both, the third uniformly among those: the
// product of the three probabilities is 1 / (number of valid triples) for every triple.
//
// Ordered pairs of edges (j, k) with different names and different codes, among m edges:
//   m^2 - sum over names of degree^2 - sum over codes of degree^2 + sum over
//   (name, code) of multiplicity^2
// (pairs sharing a name or a code are taken out, those sharing both were taken out twice).
// The weight of a first record is that count on the edges left once its name and its
// code are removed, obtained from per-name and per-code sums without a pass per record.

namespace {

// Every count but the total of the weights (see wide_total.h) fits 64 bits: with at most
// 2^30 records a degree and a multiplicity stay below 2^31; squares, sums of squares and a
// record's weight (the pairs that can follow it) below 2^62.
int64_t Square(int64_t v) { return v * v; }

// A power of two at least twice `n`: open-addressing tables kept at most half full.
size_t TableSize(size_t n) {
  size_t size = 16;
  while (size < n * 2) size <<= 1;
  return size;
}

constexpr uint64_t kNoKey = ~uint64_t{0};  // ids stay below 2^30, so no key is all ones

// Index of the record where a running sum of weights first passes `target`.
template <typename Weight>
size_t PickByWeight(size_t count, Weight weightOf, const WideTotal& target) {
  WideTotal sum;
  for (size_t r = 0; r < count; ++r) {
    Add(sum, weightOf(r));
    if (Below(target, sum)) return r;
  }
  return count - 1;  // unreachable when target < total
}

WideTotal TotalWeight(const DrawPool& pool) {
  WideTotal total;
  for (uint64_t w : pool.weight) Add(total, w);
  return total;
}

}  // namespace

InternedTexts InternTexts(const std::vector<std::string_view>& texts) {
  // Open addressing: a slot holds the upper half of the text's hash and 1 + the index of
  // the first text with that content, so that a probe rarely has to look at the text (a
  // node-based map costs several times as much with a million different ticket codes).
  InternedTexts out;
  out.ids.reserve(texts.size());
  const size_t mask = TableSize(texts.size()) - 1;
  std::vector<uint64_t> slots(mask + 1, 0);
  const std::hash<std::string_view> hash;
  for (size_t i = 0; i < texts.size(); ++i) {
    const uint64_t h = hash(texts[i]);
    const uint64_t tag = h & 0xffffffff00000000u;
    size_t slot = h & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      if ((slots[slot] & 0xffffffff00000000u) != tag) continue;
      const size_t first = (slots[slot] & 0xffffffffu) - 1;
      if (texts[first] == texts[i]) break;
    }
    if (slots[slot] == 0) {
      slots[slot] = tag | (i + 1);
      out.ids.push_back(out.distinct++);
    } else {
      out.ids.push_back(out.ids[(slots[slot] & 0xffffffffu) - 1]);
    }
  }
  return out;
}

DrawVerdict PrepareDraw(std::vector<uint32_t> nameIds, uint32_t nameCount,
                        std::vector<uint32_t> codeIds, uint32_t codeCount, DrawPool& pool) {
  pool = DrawPool{};
  if (nameCount < 3) return DrawVerdict::kFewNames;
  if (codeCount < 3) return DrawVerdict::kFewCodes;
  const size_t m = nameIds.size();
  if (m > kMaxDrawRecords) return DrawVerdict::kTooMany;
  pool.name = std::move(nameIds);
  pool.code = std::move(codeIds);
  pool.nameCount = nameCount;
  pool.codeCount = codeCount;
  pool.nameDegree.assign(nameCount, 0);
  pool.codeDegree.assign(codeCount, 0);
  for (size_t r = 0; r < m; ++r) {
    ++pool.nameDegree[pool.name[r]];
    ++pool.codeDegree[pool.code[r]];
  }

  int64_t sumNameSq = 0, sumCodeSq = 0, sumMultSq = 0;
  for (uint32_t d : pool.nameDegree) sumNameSq += Square(d);
  for (uint32_t d : pool.codeDegree) sumCodeSq += Square(d);
  // Per code: what removing the code's edges takes off the names' squared degrees; per
  // name the same for codes; and the squared multiplicities at each name and each code.
  // Each stays below 2 m^2.
  std::vector<int64_t> nameDrop(codeCount, 0), codeDrop(nameCount, 0);
  std::vector<int64_t> multSqAtName(nameCount, 0), multSqAtCode(codeCount, 0);
  auto addPair = [&](uint32_t a, uint32_t b, uint32_t mult) {
    const int64_t da = pool.nameDegree[a], db = pool.codeDegree[b], mu = mult;
    nameDrop[b] += Square(da) - Square(da - mu);
    codeDrop[a] += Square(db) - Square(db - mu);
    multSqAtName[a] += Square(mu);
    multSqAtCode[b] += Square(mu);
    sumMultSq += Square(mu);
  };

  // A record whose name or code occurs once is alone with its (name, code); the others,
  // usually few as codes rarely repeat, are counted in an open-addressing table.
  pool.multiplicity.assign(m, 1);
  std::vector<uint32_t> shared;
  for (size_t r = 0; r < m; ++r) {
    if (pool.nameDegree[pool.name[r]] == 1 || pool.codeDegree[pool.code[r]] == 1) {
      addPair(pool.name[r], pool.code[r], 1);
    } else {
      shared.push_back(static_cast<uint32_t>(r));
    }
  }
  const size_t mask = TableSize(shared.size()) - 1;
  const int shift = 64 - std::countr_zero(mask + 1);
  std::vector<uint64_t> keys(mask + 1, kNoKey);
  std::vector<uint32_t> counts(mask + 1, 0);
  std::vector<uint32_t> slotOf(shared.size());
  for (size_t s = 0; s < shared.size(); ++s) {
    const uint32_t r = shared[s];
    const uint64_t key = uint64_t{pool.name[r]} << 32 | pool.code[r];
    size_t slot = (key * 0x9e3779b97f4a7c15u) >> shift;
    while (keys[slot] != kNoKey && keys[slot] != key) slot = (slot + 1) & mask;
    keys[slot] = key;
    ++counts[slot];
    slotOf[s] = static_cast<uint32_t>(slot);
  }
  for (size_t s = 0; s < shared.size(); ++s) pool.multiplicity[shared[s]] = counts[slotOf[s]];
  for (size_t slot = 0; slot <= mask; ++slot)
    if (counts[slot] != 0)
      addPair(static_cast<uint32_t>(keys[slot] >> 32), static_cast<uint32_t>(keys[slot]), counts[slot]);

  pool.weight.assign(m, 0);
  bool any = false;
  for (size_t r = 0; r < m; ++r) {
    const uint32_t a = pool.name[r], b = pool.code[r];
    const int64_t da = pool.nameDegree[a], db = pool.codeDegree[b], mu = pool.multiplicity[r];
    const int64_t left = static_cast<int64_t>(m) - da - db + mu;
    const int64_t nameSq = sumNameSq - Square(da) - (nameDrop[b] - (Square(da) - Square(da - mu)));
    const int64_t codeSq = sumCodeSq - Square(db) - (codeDrop[a] - (Square(db) - Square(db - mu)));
    const int64_t multSq = sumMultSq - multSqAtName[a] - multSqAtCode[b] + Square(mu);
    const int64_t w = Square(left) - nameSq - codeSq + multSq;
    pool.weight[r] = static_cast<uint64_t>(w);
    any = any || w != 0;
  }
  if (!any) {
    pool = DrawPool{};
    return DrawVerdict::kNoTriple;
  }
  return DrawVerdict::kReady;
}

uint64_t ValidTripleCount(const DrawPool& pool) {
  const WideTotal total = TotalWeight(pool);
  return total.high != 0 ? std::numeric_limits<uint64_t>::max() : total.low;
}

DrawTriple DrawWinners(const DrawPool& pool) {
  const size_t m = pool.name.size();
  DrawTriple t;

  t.first = PickByWeight(m, [&](size_t r) { return pool.weight[r]; }, RandomBelowWide(TotalWeight(pool)));

  // The edges left once the first winner's name and code are out, with their degrees.
  const uint32_t a0 = pool.name[t.first], b0 = pool.code[t.first];
  std::vector<uint32_t> nameDegree = pool.nameDegree, codeDegree = pool.codeDegree;
  uint64_t left = 0;
  for (size_t r = 0; r < m; ++r) {
    const bool sameName = pool.name[r] == a0, sameCode = pool.code[r] == b0;
    if (sameCode) --nameDegree[pool.name[r]];
    if (sameName) --codeDegree[pool.code[r]];
    if (!sameName && !sameCode) ++left;
  }
  auto followers = [&](size_t r) -> uint64_t {
    if (pool.name[r] == a0 || pool.code[r] == b0) return 0;
    return left - nameDegree[pool.name[r]] - codeDegree[pool.code[r]] + pool.multiplicity[r];
  };
  t.second = PickByWeight(m, followers, WideTotal{.high = 0, .low = RandomBelow(pool.weight[t.first])});

  const uint32_t a1 = pool.name[t.second], b1 = pool.code[t.second];
  auto fits = [&](size_t r) -> uint64_t {
    const uint32_t a = pool.name[r], b = pool.code[r];
    return a != a0 && a != a1 && b != b0 && b != b1 ? 1 : 0;
  };
  t.third = PickByWeight(m, fits, WideTotal{.high = 0, .low = RandomBelow(followers(t.second))});
  return t;
}
