#include "drawdesk/sold_draw.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "drawdesk/wide_total.h"
#include "platform/random.h"

namespace {

// Every count but the total of the weights (see wide_total.h) fits 64 bits: with at most
// 2^30 tickets a degree and a multiplicity stay below 2^31; squares, sums of squares and a
// record's weight (the pairs that can follow it) below 2^62.
int64_t Square(int64_t v) { return v * v; }

constexpr uint32_t kUnique = std::numeric_limits<uint32_t>::max();  // a code that occurs once

uint64_t KeyOf(uint32_t name, uint32_t code) { return uint64_t{name} << 32 | code; }

uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The callers' names and their ids (in the order first seen): open addressing over one
// block of text, as a node per name costs several times as much at every ticket.
class NameTable {
 public:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  uint32_t Find(std::string_view name, uint64_t h) const {
    if (slots_.empty()) return kNone;
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      const uint64_t s = slots_[slot];
      const uint32_t id = static_cast<uint32_t>(s);
      if (id == 0) return kNone;
      if (static_cast<uint32_t>(s >> 32) == tag && hashes_[id - 1] == h && Text(id - 1) == name) return id - 1;
    }
  }
  uint32_t Add(std::string_view name, uint64_t h) {
    if ((Size() + 1) * 2 > slots_.size()) Grow();
    const uint32_t id = static_cast<uint32_t>(Size());
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    text_.append(name);
    hashes_.push_back(h);
    Place(id);
    return id;
  }
  size_t Size() const { return hashes_.size(); }
  uint64_t Hash(uint32_t id) const { return hashes_[id]; }
  std::string_view Text(uint32_t id) const {
    size_t end = id + 1 < starts_.size() ? starts_[id + 1] : text_.size();
    return std::string_view(text_).substr(starts_[id], end - starts_[id]);
  }

 private:
  void Place(uint32_t id) {
    size_t slot = hashes_[id] & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = (hashes_[id] >> 32) << 32 | (id + 1);
  }
  void Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    mask_ = slots_.size() - 1;
    for (uint32_t id = 0; id < Size(); ++id) Place(id);
  }

  std::vector<uint64_t> slots_;  // the hash's top half, 1 + id; 0 for an empty slot
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> starts_;  // the names' text stays below 4 GB (1 << 30 records)
  std::string text_;
  size_t mask_ = 0;
};

// A pass's name lookups: a caller's tickets often stand together, and the last name again
// costs a compare instead of a hash and a probe.
struct LastName {
  std::string text;
  uint32_t id = NameTable::kNone;
  bool Is(std::string_view name) const { return id != NameTable::kNone && name == text; }
  uint32_t Keep(std::string_view name, uint32_t found) {
    text.assign(name);
    return id = found;
  }
};

// 64-bit keys to a value each: open addressing over one block, for the same reason. A key
// is below 2^63 (a (name, code) pair of ids, or a hash with its top bit taken off).
template <typename Value>
class KeyTable {
 public:
  Value* Find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t slot = SlotOf(key);; slot = (slot + 1) & mask_) {
      if (slots_[slot].key == key) return &slots_[slot].value;
      if (slots_[slot].key == kEmpty) return nullptr;
    }
  }
  const Value* Find(uint64_t key) const { return const_cast<KeyTable*>(this)->Find(key); }
  // The key's value, added as Value{} when the key is new.
  Value& Get(uint64_t key) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t slot = SlotOf(key);
    for (; slots_[slot].key != kEmpty; slot = (slot + 1) & mask_)
      if (slots_[slot].key == key) return slots_[slot].value;
    slots_[slot] = {key, Value{}};
    ++size_;
    return slots_[slot].value;
  }
  bool Empty() const { return size_ == 0; }
  template <typename Visit>
  void Each(Visit visit) const {
    for (const Slot& s : slots_)
      if (s.key != kEmpty) visit(s.key, s.value);
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  struct Slot {  // key and value side by side: one cache line per probe
    uint64_t key = kEmpty;
    Value value{};
  };
  size_t SlotOf(uint64_t key) const {
    const uint64_t h = key * 0x9e3779b97f4a7c15u;
    return static_cast<size_t>(h ^ h >> 29) & mask_;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.key == kEmpty) continue;
      size_t slot = SlotOf(s.key);
      while (slots_[slot].key != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
  size_t mask_ = 0;
};

// Hashes with a bit table before them, as most texts asked about are not there; each with
// a note of its own (0 until one is given).
class HashSet {
 public:
  void Insert(uint64_t h) {
    set_.Get(h >> 1);
    if (bits_.empty()) bits_.assign(kBits / 64, 0);
    bits_[(h & (kBits - 1)) >> 6] |= uint64_t{1} << (h & 63);
  }
  bool Contains(uint64_t h) const { return const_cast<HashSet*>(this)->Note(h) != nullptr; }
  // The hash's note, nullptr when the hash is not there.
  uint32_t* Note(uint64_t h) {
    if (bits_.empty() || !(bits_[(h & (kBits - 1)) >> 6] & (uint64_t{1} << (h & 63)))) return nullptr;
    return set_.Find(h >> 1);
  }
  bool Empty() const { return set_.Empty(); }

 private:
  static constexpr uint64_t kBits = uint64_t{1} << 22;
  std::vector<uint64_t> bits_;
  KeyTable<uint32_t> set_;
};

}  // namespace

struct SoldCounts {
  NameTable names;                  // name -> id
  std::vector<int64_t> nameDegree;  // per name: its tickets
  std::vector<int64_t> uniqueCount; // per name: its tickets whose code occurs once
  std::vector<int64_t> codeDrop;    // per name: what taking its codes off takes off the codes' squares
  std::vector<int64_t> multSqAtName;  // (each below 2 m^2, which fits for the records allowed)

  NameTable shared;                           // the codes that occur more than once -> id
  std::vector<int64_t> codeDegree;            // per shared code
  std::vector<int64_t> nameDrop;              // per shared code
  std::vector<int64_t> multSqAtCode;          // per shared code
  KeyTable<int64_t> multiplicity;             // (name, shared code) -> tickets

  std::vector<uint64_t> uniqueWeight;  // per name: Weight(name, a code of one ticket)

  // A ticket's class is its caller's and code's: class a < names for caller a with a code
  // of one ticket, and names + k for the k-th (caller, shared code) pair. The later passes
  // run over each ticket's class instead of the file's text.
  struct Class {
    uint32_t name = 0, code = kUnique;
    uint64_t weight = 0;  // of a first pick
  };
  std::vector<Class> classes;
  std::vector<uint32_t> classOf;  // per ticket

  int64_t m = 0;
  int64_t sumNameSq = 0, sumCodeSq = 0, sumMultSq = 0;
  WideTotal total;

  int64_t Mult(uint32_t a, uint32_t b) const {
    if (b == kUnique) return 1;
    const int64_t* p = multiplicity.Find(KeyOf(a, b));
    return p == nullptr ? 0 : *p;
  }

  // The valid ordered (second, third) pairs after a first record of name a and code b
  // (the sampler's weight, from sums instead of a pass).
  uint64_t Weight(uint32_t a, uint32_t b) const {
    const int64_t da = nameDegree[a];
    const int64_t db = b == kUnique ? 1 : codeDegree[b];
    const int64_t mu = b == kUnique ? 1 : *multiplicity.Find(KeyOf(a, b));
    const int64_t ownDrop = Square(da) - Square(da - mu);
    const int64_t dropOfCode = b == kUnique ? ownDrop : nameDrop[b];
    const int64_t left = m - da - db + mu;
    const int64_t nameSq = sumNameSq - Square(da) - (dropOfCode - ownDrop);
    const int64_t codeSq = sumCodeSq - Square(db) - (codeDrop[a] - (Square(db) - Square(db - mu)));
    const int64_t multSq = sumMultSq - multSqAtName[a] - (b == kUnique ? 1 : multSqAtCode[b]) + Square(mu);
    return static_cast<uint64_t>(Square(left) - nameSq - codeSq + multSq);
  }
};

namespace {

// A bit table of about eight bits per ticket (from the file's length), at most 2^28 bits;
// a code is marked at two bits of one word (one cache line a code, as the table outgrows
// the caches), so that a code seen once seldom looks seen before.
std::vector<uint64_t> BitTable(int64_t length, uint64_t& mask) {
  uint64_t bits = 1 << 16;
  while (bits < static_cast<uint64_t>(length) / 2 && bits < (uint64_t{1} << 28)) bits <<= 1;
  mask = bits - 1;
  return std::vector<uint64_t>(bits / 64, 0);
}

template <typename Visit>
void EachTicket(const SoldDraw& draw, Visit visit) {
  TicketStream stream;
  OpenTicketStream(stream, draw.file, draw.length);
  TicketView t;
  for (int64_t r = 0; NextTicket(stream, t); ++r)
    if (!visit(t, r)) return;
}

}  // namespace

SoldDraw PrepareSoldDraw(const std::string& file, int64_t length) {
  SoldDraw draw;
  draw.file = file;
  draw.length = std::max<int64_t>(0, length >= 0 ? length : DataFileSize(file));
  auto counts = std::make_shared<SoldCounts>();
  SoldCounts& c = *counts;
  const std::hash<std::string_view> hash;

  // Pass 1: the callers, and the codes that may occur twice.
  uint64_t mask = 0;
  std::vector<uint64_t> seen = BitTable(draw.length, mask);
  HashSet maybeShared;
  LastName last;
  // Room for a class per ticket of the written form's shortest lines ("N","C" and a line
  // end, seven bytes): pages never touched cost nothing, and the array is seldom copied.
  c.classOf.reserve(static_cast<size_t>(draw.length / 7) + 1);
  EachTicket(draw, [&](const TicketView& t, int64_t) {
    uint32_t a = last.id;
    if (!last.Is(t.name)) {
      const uint64_t nh = HashOf(t.name);
      a = c.names.Find(t.name, nh);
      if (a == NameTable::kNone) {
        a = c.names.Add(t.name, nh);
        c.nameDegree.push_back(0);
      }
      last.Keep(t.name, a);
    }
    ++c.nameDegree[a];
    c.classOf.push_back(a);
    uint64_t h = hash(t.code);
    // A code that came round before is looked up where it is kept, a small table when the
    // codes repeat, before the large one.
    if (maybeShared.Contains(h)) {
      ++c.m;
      return true;
    }
    const uint64_t marks = uint64_t{1} << (h & 63) | uint64_t{1} << ((h >> 32 ^ h * 0x9e3779b97f4a7c15u >> 29) & 63);
    uint64_t& word = seen[(h & mask) >> 6];
    if ((word & marks) == marks) {
      maybeShared.Insert(h);
    } else {
      word |= marks;
    }
    ++c.m;
    return true;
  });
  seen = {};
  draw.tickets = c.m;
  if (static_cast<uint64_t>(c.m) > kMaxDrawRecords) {
    draw.verdict = DrawVerdict::kTooMany;
    return draw;
  }

  // Pass 2: those codes counted exactly, by caller.
  NameTable candidates;
  std::vector<int64_t> candidateCount;
  struct PairPlace {
    uint32_t place = 0;  // 1 + its place in pairKeys; 0 while new
    uint32_t tickets = 0;
  };
  KeyTable<PairPlace> candidatePairs;  // (name, candidate)
  std::vector<uint64_t> pairKeys;
  constexpr uint32_t kPairTag = uint32_t{1} << 31;  // a class still naming a candidate pair
  if (!maybeShared.Empty()) {
    EachTicket(draw, [&](const TicketView& t, int64_t r) {
      const uint64_t h = hash(t.code);
      uint32_t* note = maybeShared.Note(h);  // 1 + the candidate of that hash met first
      if (note == nullptr) return true;
      uint32_t id = *note != 0 && candidates.Text(*note - 1) == t.code ? *note - 1 : candidates.Find(t.code, h);
      if (id == NameTable::kNone) {
        id = candidates.Add(t.code, h);
        candidateCount.push_back(0);
        if (*note == 0) *note = id + 1;
      }
      uint32_t& cls = c.classOf[static_cast<size_t>(r)];
      const uint64_t key = KeyOf(cls, id);
      PairPlace& pair = candidatePairs.Get(key);
      if (pair.place == 0) {
        pairKeys.push_back(key);
        pair.place = static_cast<uint32_t>(pairKeys.size());
      }
      ++pair.tickets;
      cls = kPairTag | (pair.place - 1);
      return true;
    });
  }
  maybeShared = {};
  std::vector<int64_t> pairCount(pairKeys.size());
  candidatePairs.Each([&](uint64_t, const PairPlace& pair) { pairCount[pair.place - 1] = pair.tickets; });
  candidatePairs = {};
  for (size_t k = 0; k < pairKeys.size(); ++k) candidateCount[static_cast<uint32_t>(pairKeys[k])] += pairCount[k];
  std::vector<uint32_t> sharedId(candidateCount.size(), kUnique);
  for (uint32_t id = 0; id < candidates.Size(); ++id) {
    if (candidateCount[id] < 2) continue;
    sharedId[id] = c.shared.Add(candidates.Text(id), candidates.Hash(id));
    c.codeDegree.push_back(candidateCount[id]);
  }
  candidates = {};
  const uint32_t nameCount = static_cast<uint32_t>(c.names.Size());
  c.classes.resize(nameCount);
  for (uint32_t a = 0; a < nameCount; ++a) c.classes[a].name = a;
  std::vector<uint32_t> pairClass(pairKeys.size());
  for (size_t k = 0; k < pairKeys.size(); ++k) {
    const uint32_t a = static_cast<uint32_t>(pairKeys[k] >> 32), b = sharedId[static_cast<uint32_t>(pairKeys[k])];
    if (b == kUnique) {
      pairClass[k] = a;  // its code occurs once after all
      continue;
    }
    c.multiplicity.Get(KeyOf(a, b)) = pairCount[k];
    pairClass[k] = static_cast<uint32_t>(c.classes.size());
    c.classes.push_back({.name = a, .code = b});
  }
  for (uint32_t& k : c.classOf)
    if (k & kPairTag) k = pairClass[k & ~kPairTag];
  pairKeys = {};

  const size_t names = c.names.Size(), codes = c.codeDegree.size();
  int64_t sharedTickets = 0;
  for (int64_t d : c.codeDegree) sharedTickets += d;
  const uint64_t distinctCodes = static_cast<uint64_t>(c.m - sharedTickets) + codes;
  if (names < 3) {
    draw.verdict = DrawVerdict::kFewNames;
    return draw;
  }
  if (distinctCodes < 3) {
    draw.verdict = DrawVerdict::kFewCodes;
    return draw;
  }

  // The sums the weights are made of (the sampler's, with every code that occurs once
  // standing alone with its caller).
  c.uniqueCount = c.nameDegree;
  c.codeDrop.assign(names, 0);
  c.multSqAtName.assign(names, 0);
  c.nameDrop.assign(codes, 0);
  c.multSqAtCode.assign(codes, 0);
  c.multiplicity.Each([&](uint64_t key, int64_t mult) { c.uniqueCount[key >> 32] -= mult; });
  for (int64_t d : c.nameDegree) c.sumNameSq += Square(d);
  for (size_t a = 0; a < names; ++a) {
    c.codeDrop[a] = c.uniqueCount[a];  // a code of one ticket: 1 - 0
    c.multSqAtName[a] = c.uniqueCount[a];
    c.sumCodeSq += c.uniqueCount[a];
    c.sumMultSq += c.uniqueCount[a];
  }
  for (int64_t d : c.codeDegree) c.sumCodeSq += Square(d);
  c.multiplicity.Each([&](uint64_t key, int64_t mult) {
    const uint32_t a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
    const int64_t da = c.nameDegree[a], db = c.codeDegree[b], mu = mult;
    c.nameDrop[b] += Square(da) - Square(da - mu);
    c.codeDrop[a] += Square(db) - Square(db - mu);
    c.multSqAtName[a] += Square(mu);
    c.multSqAtCode[b] += Square(mu);
    c.sumMultSq += Square(mu);
  });
  c.uniqueWeight.assign(names, 0);
  for (size_t a = 0; a < names; ++a) {
    if (c.uniqueCount[a] == 0) continue;
    c.uniqueWeight[a] = c.Weight(static_cast<uint32_t>(a), kUnique);
    AddProduct(c.total, c.uniqueWeight[a], static_cast<uint32_t>(c.uniqueCount[a]));
  }
  for (size_t k = nameCount; k < c.classes.size(); ++k) {
    SoldCounts::Class& cl = c.classes[k];
    cl.weight = c.Weight(cl.name, cl.code);
    AddProduct(c.total, cl.weight, static_cast<uint32_t>(c.Mult(cl.name, cl.code)));
  }
  for (uint32_t a = 0; a < nameCount; ++a) c.classes[a].weight = c.uniqueWeight[a];
  draw.verdict = c.total.high == 0 && c.total.low == 0 ? DrawVerdict::kNoTriple : DrawVerdict::kReady;
  draw.counts = counts;
  return draw;
}

SoldPicks DrawFromSold(const SoldDraw& draw, const SoldIndex* index) {
  const SoldCounts& c = *draw.counts;
  struct Pick {
    uint32_t name = 0, code = kUnique;
    int64_t record = -1;
  };
  // The record where a running sum of its class's weight first passes `target`.
  auto pickBy = [&](const std::vector<uint64_t>& weightOfClass, const WideTotal& target) {
    WideTotal sum;
    for (size_t r = 0; r < c.classOf.size(); ++r) {
      Add(sum, weightOfClass[c.classOf[r]]);
      if (!Below(target, sum)) continue;
      const SoldCounts::Class& cl = c.classes[c.classOf[r]];
      return Pick{cl.name, cl.code, static_cast<int64_t>(r)};
    }
    throw DataFileError(draw.file, 0, "the file changed while the winners were drawn");
  };
  auto perClass = [&](auto weightOf) {
    std::vector<uint64_t> w(c.classes.size());
    for (size_t k = 0; k < w.size(); ++k) w[k] = weightOf(c.classes[k].name, c.classes[k].code);
    return w;
  };

  std::vector<uint64_t> weights(c.classes.size());
  for (size_t k = 0; k < weights.size(); ++k) weights[k] = c.classes[k].weight;
  const Pick first = pickBy(weights, RandomBelowWide(c.total));
  const uint64_t firstWeight = c.Weight(first.name, first.code);

  // Once the first winner's name and code are out: the records left, and each caller's and
  // each shared code's records among them.
  const uint32_t a0 = first.name, b0 = first.code;
  const int64_t left = c.m - c.nameDegree[a0] - (b0 == kUnique ? 1 : c.codeDegree[b0]) + c.Mult(a0, b0);
  auto followers = [&](uint32_t a, uint32_t b) -> uint64_t {
    if (a == a0 || (b != kUnique && b == b0)) return 0;
    const int64_t nameLeft = c.nameDegree[a] - (b0 == kUnique ? 0 : c.Mult(a, b0));
    const int64_t codeLeft = b == kUnique ? 1 : c.codeDegree[b] - c.Mult(a0, b);
    return static_cast<uint64_t>(left - nameLeft - codeLeft + c.Mult(a, b));
  };
  const Pick second = pickBy(perClass(followers), WideTotal{.high = 0, .low = RandomBelow(firstWeight)});

  const uint32_t a1 = second.name, b1 = second.code;
  auto fits = [&](uint32_t a, uint32_t b) -> uint64_t {
    if (a == a0 || a == a1) return 0;
    if (b != kUnique && (b == b0 || b == b1)) return 0;
    return 1;
  };
  const Pick third = pickBy(perClass(fits), WideTotal{.high = 0, .low = RandomBelow(followers(a1, b1))});

  SoldPicks picks;
  picks.records = {static_cast<size_t>(first.record), static_cast<size_t>(second.record),
                   static_cast<size_t>(third.record)};
  const int64_t wanted[3] = {first.record, second.record, third.record};
  if (index != nullptr) {
    for (int k = 0; k < 3; ++k) picks.winners[k] = SoldTicketAt(*index, wanted[k]);
    return picks;
  }
  // The three tickets' texts, in one read up to the last of them.
  const int64_t lastWanted = std::max({wanted[0], wanted[1], wanted[2]});
  int found = 0;
  EachTicket(draw, [&](const TicketView& t, int64_t r) {
    for (int k = 0; k < 3; ++k)
      if (wanted[k] == r) {
        picks.winners[k] = {std::string(t.name), std::string(t.code)};
        ++found;
      }
    return r < lastWanted;
  });
  if (found != 3) throw DataFileError(draw.file, 0, "the file changed while the winners were drawn");
  return picks;
}

uint64_t SoldValidTriples(const SoldDraw& draw) {
  if (!draw.counts) return 0;
  const WideTotal& total = draw.counts->total;
  return total.high != 0 ? std::numeric_limits<uint64_t>::max() : total.low;
}

SoldOutcome DrawSoldWinners(const SoldIndex& index, int tries) {
  SoldOutcome outcome;
  if (index.tickets >= 3 && static_cast<uint64_t>(index.tickets) <= kMaxDrawRecords) {
    const uint64_t m = static_cast<uint64_t>(index.tickets);
    auto differ = [](const std::string& x, const std::string& y, const std::string& z) {
      return x != y && x != z && y != z;
    };
    for (int t = 0; t < tries; ++t) {
      const uint64_t r[3] = {RandomBelow(m), RandomBelow(m), RandomBelow(m)};
      TicketLine w[3];
      for (int k = 0; k < 3; ++k) w[k] = SoldTicketAt(index, static_cast<int64_t>(r[k]));
      if (!differ(w[0].name, w[1].name, w[2].name) || !differ(w[0].code, w[1].code, w[2].code)) continue;
      outcome.verdict = DrawVerdict::kReady;
      outcome.picks.winners = {w[0], w[1], w[2]};
      outcome.picks.records = {static_cast<size_t>(r[0]), static_cast<size_t>(r[1]), static_cast<size_t>(r[2])};
      return outcome;
    }
  }
  SoldDraw draw = PrepareSoldDraw(index.file, index.length);
  outcome.verdict = draw.verdict;
  if (draw.verdict == DrawVerdict::kReady) outcome.picks = DrawFromSold(draw, &index);
  return outcome;
}
