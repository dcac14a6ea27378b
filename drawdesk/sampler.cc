#include "drawdesk/sampler.h"

#include <bit>
#include <functional>
#include <limits>
#include <utility>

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

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

Int128 Square(Int128 v) { return v * v; }

// A power of two at least twice `n`: open-addressing tables kept at most half full.
size_t TableSize(size_t n) {
  size_t size = 16;
  while (size < n * 2) size <<= 1;
  return size;
}

constexpr uint64_t kNoKey = ~uint64_t{0};  // ids stay below 2^30, so no key is all ones

// Uniform in [0, n), n >= 1, for totals beyond 64 bits.
UInt128 RandomBelowWide(UInt128 n) {
  if (n <= std::numeric_limits<uint64_t>::max()) return RandomBelow(static_cast<uint64_t>(n));
  int bits = 0;
  for (UInt128 v = n - 1; v != 0; v >>= 1) ++bits;
  for (;;) {
    UInt128 u = 0;
    for (int have = 0; have < bits; have += 32) u = (u << 32) | RandomBelow(uint64_t{1} << 32);
    if (bits < 128) u &= (UInt128{1} << bits) - 1;
    if (u < n) return u;
  }
}

// Index of the record where a running sum of weights first passes `target`.
template <typename Weight>
size_t PickByWeight(size_t count, Weight weightOf, UInt128 target) {
  UInt128 sum = 0;
  for (size_t r = 0; r < count; ++r) {
    sum += weightOf(r);
    if (target < sum) return r;
  }
  return count - 1;  // unreachable when target < total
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

  Int128 sumNameSq = 0, sumCodeSq = 0, sumMultSq = 0;
  for (uint32_t d : pool.nameDegree) sumNameSq += Square(d);
  for (uint32_t d : pool.codeDegree) sumCodeSq += Square(d);
  // Per code: what removing the code's edges takes off the names' squared degrees; per
  // name the same for codes; and the squared multiplicities at each name and each code.
  // Each stays below 2 m^2, which fits 64 bits for the records allowed.
  std::vector<int64_t> nameDrop(codeCount, 0), codeDrop(nameCount, 0);
  std::vector<int64_t> multSqAtName(nameCount, 0), multSqAtCode(codeCount, 0);
  auto addPair = [&](uint32_t a, uint32_t b, uint32_t mult) {
    const Int128 da = pool.nameDegree[a], db = pool.codeDegree[b], mu = mult;
    nameDrop[b] += static_cast<int64_t>(Square(da) - Square(da - mu));
    codeDrop[a] += static_cast<int64_t>(Square(db) - Square(db - mu));
    multSqAtName[a] += static_cast<int64_t>(Square(mu));
    multSqAtCode[b] += static_cast<int64_t>(Square(mu));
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
  UInt128 total = 0;
  for (size_t r = 0; r < m; ++r) {
    const uint32_t a = pool.name[r], b = pool.code[r];
    const Int128 da = pool.nameDegree[a], db = pool.codeDegree[b], mu = pool.multiplicity[r];
    const Int128 left = Int128(m) - da - db + mu;
    const Int128 nameSq = sumNameSq - Square(da) - (nameDrop[b] - (Square(da) - Square(da - mu)));
    const Int128 codeSq = sumCodeSq - Square(db) - (codeDrop[a] - (Square(db) - Square(db - mu)));
    const Int128 multSq = sumMultSq - multSqAtName[a] - multSqAtCode[b] + Square(mu);
    const Int128 w = Square(left) - nameSq - codeSq + multSq;
    pool.weight[r] = static_cast<uint64_t>(w);
    total += static_cast<UInt128>(w);
  }
  if (total == 0) {
    pool = DrawPool{};
    return DrawVerdict::kNoTriple;
  }
  return DrawVerdict::kReady;
}

uint64_t ValidTripleCount(const DrawPool& pool) {
  UInt128 total = 0;
  for (uint64_t w : pool.weight) total += w;
  return total > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(total);
}

DrawTriple DrawWinners(const DrawPool& pool) {
  const size_t m = pool.name.size();
  DrawTriple t;

  UInt128 total = 0;
  for (uint64_t w : pool.weight) total += w;
  t.first = PickByWeight(m, [&](size_t r) { return pool.weight[r]; }, RandomBelowWide(total));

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
  t.second = PickByWeight(m, followers, RandomBelow(pool.weight[t.first]));

  const uint32_t a1 = pool.name[t.second], b1 = pool.code[t.second];
  auto fits = [&](size_t r) -> uint64_t {
    const uint32_t a = pool.name[r], b = pool.code[r];
    return a != a0 && a != a1 && b != b0 && b != b1 ? 1 : 0;
  };
  t.third = PickByWeight(m, fits, RandomBelow(followers(t.second)));
  return t;
}
