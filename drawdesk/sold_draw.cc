#include "drawdesk/sold_draw.h"

#include <algorithm>
#include <atomic>
#include <exception>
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

// Texts with their hashes, by id in the order added, in one block of text.
class TextList {
 public:
  uint32_t Add(std::string_view text, uint64_t h) {
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    text_.append(text);
    hashes_.push_back(h);
    return static_cast<uint32_t>(hashes_.size() - 1);
  }
  size_t Size() const { return hashes_.size(); }
  uint64_t Hash(uint32_t id) const { return hashes_[id]; }
  std::string_view Text(uint32_t id) const {
    size_t end = id + 1 < starts_.size() ? starts_[id + 1] : text_.size();
    return std::string_view(text_).substr(starts_[id], end - starts_[id]);
  }

 private:
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> starts_;  // the texts stay below 4 GB (1 << 30 records)
  std::string text_;
};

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
      if (static_cast<uint32_t>(s >> 32) == tag && texts_.Hash(id - 1) == h && texts_.Text(id - 1) == name) return id - 1;
    }
  }
  uint32_t Add(std::string_view name, uint64_t h) {
    if ((Size() + 1) * 2 > slots_.size()) Grow();
    const uint32_t id = texts_.Add(name, h);
    Place(id);
    return id;
  }
  size_t Size() const { return texts_.Size(); }
  uint64_t Hash(uint32_t id) const { return texts_.Hash(id); }
  std::string_view Text(uint32_t id) const { return texts_.Text(id); }

 private:
  void Place(uint32_t id) {
    size_t slot = Hash(id) & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = (Hash(id) >> 32) << 32 | (id + 1);
  }
  void Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    mask_ = slots_.size() - 1;
    for (uint32_t id = 0; id < Size(); ++id) Place(id);
  }

  std::vector<uint64_t> slots_;  // the hash's top half, 1 + id; 0 for an empty slot
  TextList texts_;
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
    [[no_unique_address]] Value value{};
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

// A KeyTable's value when only the keys matter (its slots then hold the key alone).
struct NoNote {};

// A hash as a KeyTable's key (below 2^63), the same wherever a code's hash is kept: a code
// a part's set holds is one the merged set holds.
uint64_t KeyOfHash(uint64_t h) { return h & (~uint64_t{0} >> 1); }

// Hashes with a bit table before them, as most texts asked about are not there; each with
// a note of its own (0 until one is given).
class HashSet {
 public:
  // The hash's note, added as 0 when the hash is new.
  uint32_t& Insert(uint64_t h) {
    if (bits_.empty()) bits_.assign(kBits / 64, 0);
    bits_[(h & (kBits - 1)) >> 6] |= uint64_t{1} << (h & 63);
    return set_.Get(KeyOfHash(h));
  }
  // The hash's note, nullptr when the hash is not there.
  const uint32_t* Find(uint64_t h) const {
    if (bits_.empty() || !(bits_[(h & (kBits - 1)) >> 6] & (uint64_t{1} << (h & 63)))) return nullptr;
    return set_.Find(KeyOfHash(h));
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
  std::unique_ptr<uint32_t[]> classOf;  // per ticket (m of them)
  std::vector<int64_t> partStarts;      // the first ticket of each part the file was read in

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
// the caches), so that a code seen once seldom looks seen before. Zeroed here, before the
// parts mark it: their first touches of its pages would otherwise queue for the same locks.
struct BitTable {
  explicit BitTable(int64_t length) {
    uint64_t bits = 1 << 16;
    while (bits < static_cast<uint64_t>(length) / 2 && bits < (uint64_t{1} << 28)) bits <<= 1;
    mask = bits - 1;
    words.assign(bits / 64, 0);
  }
  uint64_t& WordOf(uint64_t h) { return words[(h & mask) >> 6]; }
  static uint64_t MarksOf(uint64_t h) {
    return uint64_t{1} << (h & 63) | uint64_t{1} << ((h >> 32 ^ h * 0x9e3779b97f4a7c15u >> 29) & 63);
  }

  std::vector<uint64_t> words;
  uint64_t mask = 0;
};

[[noreturn]] void ChangedWhileDrawn(const std::string& file) {
  throw DataFileError(file, 0, "the file changed while the winners were drawn");
}

constexpr uint32_t kPairTag = uint32_t{1} << 31;  // a class still naming a part's pair
constexpr uint32_t kOddTag = uint32_t{1} << 31;   // a code of a candidate's hash but not its text

// Pass 1's findings in one part of the file, in tables of its own.
struct PartCallers {
  NameTable names;              // its callers, in the order first seen in the part
  std::vector<int64_t> degree;  // per caller: its tickets in the part
  KeyTable<NoNote> maybeShared;  // the codes met with their marks set already, by KeyOfHash
  TextList texts;               // their texts, as met
};

// Pass 1 over one part: its callers, each ticket's caller (the part's id) in `classOf`, and
// the codes that may occur twice. With `together` other parts mark the same bit table, with
// atomic ors: of two sightings of a code, whichever marks second finds the first's marks.
template <bool together>
void CountCallers(const std::string& file, const SoldPart& part, uint64_t hashMask, BitTable& seen,
                  uint32_t* classOf, PartCallers& out) {
  TicketStream stream;
  OpenTicketStream(stream, file, part.end - part.offset, part.offset);
  TicketView t;
  LastName last;
  int64_t r = 0;
  while (NextTicket(stream, t)) {
    if (r == part.tickets) ChangedWhileDrawn(file);
    uint32_t a = last.id;
    if (!last.Is(t.name)) {
      const uint64_t nh = HashOf(t.name) & hashMask;
      a = out.names.Find(t.name, nh);
      if (a == NameTable::kNone) {
        a = out.names.Add(t.name, nh);
        out.degree.push_back(0);
      }
      last.Keep(t.name, a);
    }
    ++out.degree[a];
    classOf[r++] = a;
    const uint64_t h = HashOf(t.code) & hashMask;
    // A code that came round before is looked up where it is kept, a small table when the
    // codes repeat, before the large one.
    if (out.maybeShared.Find(KeyOfHash(h)) != nullptr) continue;
    const uint64_t marks = BitTable::MarksOf(h);
    uint64_t& word = seen.WordOf(h);
    uint64_t before = 0;
    if constexpr (together) {
      std::atomic_ref<uint64_t> shared(word);
      before = shared.load(std::memory_order_relaxed);
      if ((before & marks) != marks) before = shared.fetch_or(marks, std::memory_order_relaxed);
    } else {
      before = word;
      word |= marks;
    }
    if ((before & marks) == marks) {
      out.maybeShared.Get(KeyOfHash(h));
      out.texts.Add(t.code, h);
    }
  }
  if (r != part.tickets) ChangedWhileDrawn(file);
}

// Pass 2's findings in one part.
struct PartPairs {
  NameTable odd;                  // codes of a candidate's hash with another text (kOddTag | id)
  KeyTable<uint32_t> places;      // (caller, code) -> 1 + its place
  std::vector<uint64_t> keys;     // by place: the pairs in the order first seen in the part
  std::vector<uint32_t> tickets;  // by place
};

// A part's pass 2 keeps, per candidate, the last caller met with it and their pair's place:
// a caller's tickets of one code cost one look at this instead of a probe, and a code held
// by one caller alone never enters the part's table of pairs.
struct LastPair {
  uint32_t name = NameTable::kNone;
  uint32_t place = 0;
};
// Pass 2 over one part: the tickets of candidate codes counted by (caller, code), the class
// of each the part's pair (kPairTag | its place), of every other ticket its caller's id.
void CountCandidates(const std::string& file, const SoldPart& part, uint64_t hashMask, const HashSet& candidates,
                     const TextList& texts, const std::vector<uint32_t>& nameOf, size_t lastPairs,
                     uint32_t* classOf, PartPairs& out) {
  std::vector<LastPair> last(lastPairs);
  TicketStream stream;
  OpenTicketStream(stream, file, part.end - part.offset, part.offset);
  TicketView t;
  int64_t r = 0;
  for (; NextTicket(stream, t); ++r) {
    if (r == part.tickets) ChangedWhileDrawn(file);
    uint32_t& cls = classOf[r];
    const uint32_t a = nameOf[cls];
    const uint64_t h = HashOf(t.code) & hashMask;
    const uint32_t* note = candidates.Find(h);
    if (note == nullptr) {
      cls = a;
      continue;
    }
    uint32_t code = *note - 1;
    if (texts.Text(code) != t.code) {
      uint32_t id = out.odd.Find(t.code, h);
      if (id == NameTable::kNone) id = out.odd.Add(t.code, h);
      code = kOddTag | id;
    }
    // Every pair of the part met so far is the code's last one or in the table.
    const uint64_t key = KeyOf(a, code);
    auto added = [&] {
      out.keys.push_back(key);
      out.tickets.push_back(0);
      return static_cast<uint32_t>(out.keys.size() - 1);
    };
    uint32_t place = 0;
    if (code >= last.size()) {
      uint32_t& p = out.places.Get(key);
      if (p == 0) p = added() + 1;
      place = p - 1;
    } else if (LastPair& l = last[code]; l.name == a) {
      place = l.place;
    } else if (l.name == NameTable::kNone) {
      place = added();
      l = {a, place};
    } else {
      out.places.Get(KeyOf(l.name, code)) = l.place + 1;
      const uint32_t* p = out.places.Find(key);
      place = p != nullptr ? *p - 1 : added();
      l = {a, place};
    }
    ++out.tickets[place];
    cls = kPairTag | place;
  }
  if (r != part.tickets) ChangedWhileDrawn(file);
}

// What pass 2's per-candidate memory may take over all parts.
constexpr size_t kMostLastPairBytes = size_t{64} << 20;

}  // namespace

SoldDraw PrepareSoldDraw(const std::string& file) { return PrepareSoldDraw(IndexSold(file, {.parts = 1})); }

SoldDraw PrepareSoldDraw(const SoldIndex& index, const SoldDrawOptions& options) {
  SoldDraw draw;
  draw.file = index.file;
  draw.length = index.length;
  draw.tickets = index.tickets;
  if (static_cast<uint64_t>(index.tickets) > kMaxDrawRecords) {
    draw.verdict = DrawVerdict::kTooMany;
    return draw;
  }
  auto counts = std::make_shared<SoldCounts>();
  SoldCounts& c = *counts;
  c.m = index.tickets;
  const std::vector<SoldPart>& parts = index.parts;
  const size_t partCount = parts.size();
  for (const SoldPart& part : parts) c.partStarts.push_back(part.firstTicket);
  // Each part's tickets have their classes in their own stretch, written by that part alone.
  c.classOf.reset(new uint32_t[static_cast<size_t>(c.m) + 1]);
  uint32_t* const classOf = c.classOf.get();
  auto runParts = [&](const std::function<void(size_t)>& work) {
    const std::vector<std::exception_ptr> failures = RunSideBySide(partCount, work);
    for (size_t k = 0; k < partCount; ++k)
      if (failures[k]) ThrowPartFailure(failures[k], parts[k].firstTicket);
  };

  // Pass 1: the callers, and the codes that may occur twice, each part on its own.
  std::vector<PartCallers> callers(partCount);
  {
    BitTable seen(draw.length);
    runParts([&](size_t k) {
      uint32_t* at = classOf + parts[k].firstTicket;
      if (partCount == 1) return CountCallers<false>(draw.file, parts[k], options.hashMask, seen, at, callers[k]);
      CountCallers<true>(draw.file, parts[k], options.hashMask, seen, at, callers[k]);
    });
  }
  // The parts' callers merged by text, and their maybe-shared codes by hash, in the order
  // the whole file meets them.
  std::vector<std::vector<uint32_t>> nameOf(partCount);
  HashSet candidates;  // note: 1 + the candidate's id in candidateTexts
  TextList candidateTexts;
  for (size_t k = 0; k < partCount; ++k) {
    PartCallers& part = callers[k];
    nameOf[k].resize(part.names.Size());
    for (uint32_t id = 0; id < part.names.Size(); ++id) {
      const uint64_t h = part.names.Hash(id);
      uint32_t a = c.names.Find(part.names.Text(id), h);
      if (a == NameTable::kNone) {
        a = c.names.Add(part.names.Text(id), h);
        c.nameDegree.push_back(0);
      }
      nameOf[k][id] = a;
      c.nameDegree[a] += part.degree[id];
    }
    for (uint32_t id = 0; id < part.texts.Size(); ++id) {
      const uint64_t h = part.texts.Hash(id);
      if (candidates.Find(h) == nullptr) candidates.Insert(h) = candidateTexts.Add(part.texts.Text(id), h) + 1;
    }
    part = {};
  }
  callers = {};

  // Pass 2: those codes counted exactly, by caller and text, each part on its own.
  std::vector<PartPairs> pairs(partCount);
  if (!candidates.Empty()) {
    const size_t candidateCount = candidateTexts.Size();
    const size_t lastPairs = candidateCount * sizeof(LastPair) * partCount <= kMostLastPairBytes ? candidateCount : 0;
    runParts([&](size_t k) {
      CountCandidates(draw.file, parts[k], options.hashMask, candidates, candidateTexts, nameOf[k], lastPairs,
                      classOf + parts[k].firstTicket, pairs[k]);
    });
  } else {
    runParts([&](size_t k) {
      uint32_t* at = classOf + parts[k].firstTicket;
      for (int64_t r = 0; r < parts[k].tickets; ++r) at[r] = nameOf[k][at[r]];
    });
  }
  candidates = {};

  // The parts' pairs merged, in the order the whole file meets them: the odd codes by text
  // after the candidates, the pairs by (caller, code).
  const uint32_t firstOdd = static_cast<uint32_t>(candidateTexts.Size());
  NameTable odd;
  std::vector<std::vector<uint32_t>> pairOf(partCount);
  KeyTable<uint32_t> pairPlaces;  // 1 + place
  std::vector<uint64_t> pairKeys;
  std::vector<int64_t> pairCount;
  std::vector<LastPair> lastOfCode(firstOdd);  // as in pass 2: a caller's pair met in part after part
  for (size_t k = 0; k < partCount; ++k) {
    const PartPairs& part = pairs[k];
    std::vector<uint32_t> oddOf(part.odd.Size());
    for (uint32_t id = 0; id < part.odd.Size(); ++id) {
      uint32_t o = odd.Find(part.odd.Text(id), part.odd.Hash(id));
      if (o == NameTable::kNone) o = odd.Add(part.odd.Text(id), part.odd.Hash(id));
      oddOf[id] = firstOdd + o;
    }
    pairOf[k].resize(part.keys.size());
    for (size_t p = 0; p < part.keys.size(); ++p) {
      const uint32_t a = static_cast<uint32_t>(part.keys[p] >> 32), local = static_cast<uint32_t>(part.keys[p]);
      const uint32_t b = local & kOddTag ? oddOf[local & ~kOddTag] : local;
      uint32_t place = 0;
      if (b < firstOdd && lastOfCode[b].name == a) {
        place = lastOfCode[b].place;
      } else {
        uint32_t& found = pairPlaces.Get(KeyOf(a, b));
        if (found == 0) {
          pairKeys.push_back(KeyOf(a, b));
          pairCount.push_back(0);
          found = static_cast<uint32_t>(pairKeys.size());
        }
        place = found - 1;
        if (b < firstOdd) lastOfCode[b] = {a, place};
      }
      pairCount[place] += part.tickets[p];
      pairOf[k][p] = place;
    }
  }
  pairs = {};
  pairPlaces = {};
  auto codeText = [&](uint32_t b) { return b < firstOdd ? candidateTexts.Text(b) : odd.Text(b - firstOdd); };
  auto codeHash = [&](uint32_t b) { return b < firstOdd ? candidateTexts.Hash(b) : odd.Hash(b - firstOdd); };
  std::vector<int64_t> codeCount(firstOdd + odd.Size());
  for (size_t p = 0; p < pairKeys.size(); ++p) codeCount[static_cast<uint32_t>(pairKeys[p])] += pairCount[p];
  // A code's first pair is its first ticket: the shared codes' ids in the order first met.
  std::vector<uint32_t> sharedId(codeCount.size(), kUnique);
  for (uint64_t key : pairKeys) {
    const uint32_t b = static_cast<uint32_t>(key);
    if (codeCount[b] < 2 || sharedId[b] != kUnique) continue;
    sharedId[b] = static_cast<uint32_t>(c.shared.Add(codeText(b), codeHash(b)));
    c.codeDegree.push_back(codeCount[b]);
  }
  candidateTexts = {};
  odd = {};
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
  if (!pairKeys.empty()) {
    runParts([&](size_t k) {
      uint32_t* at = classOf + parts[k].firstTicket;
      for (int64_t r = 0; r < parts[k].tickets; ++r)
        if (at[r] & kPairTag) at[r] = pairClass[pairOf[k][at[r] & ~kPairTag]];
    });
  }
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

namespace {

template <typename Visit>
void EachTicket(const SoldDraw& draw, Visit visit) {
  TicketStream stream;
  OpenTicketStream(stream, draw.file, draw.length);
  TicketView t;
  for (int64_t r = 0; NextTicket(stream, t); ++r)
    if (!visit(t, r)) return;
}

}  // namespace

SoldPicks DrawFromSold(const SoldDraw& draw, const SoldIndex* index) {
  const SoldCounts& c = *draw.counts;
  struct Pick {
    uint32_t name = 0, code = kUnique;
    int64_t record = -1;
  };
  // The record where a running sum of its class's weight first passes `target`: with the
  // file read in parts, the sums of blocks of records side by side first, then a scan from
  // the block where it passes.
  auto pickBy = [&](const std::vector<uint64_t>& weightOfClass, const WideTotal& target) {
    WideTotal sum;
    size_t from = 0;
    if (c.partStarts.size() > 1) {
      constexpr size_t kBlock = size_t{1} << 16;
      const size_t m = static_cast<size_t>(c.m), blocks = (m + kBlock - 1) / kBlock, threads = c.partStarts.size();
      std::vector<WideTotal> blockSum(blocks);
      RunSideBySide(threads, [&](size_t k) {
        for (size_t b = blocks * k / threads; b < blocks * (k + 1) / threads; ++b)
          for (size_t r = b * kBlock; r < std::min(m, (b + 1) * kBlock); ++r) Add(blockSum[b], weightOfClass[c.classOf[r]]);
      });
      for (size_t b = 0; b < blocks; ++b) {
        WideTotal next = sum;
        Add(next, blockSum[b]);
        if (Below(target, next)) break;
        sum = next;
        from = std::min(m, (b + 1) * kBlock);
      }
    }
    for (size_t r = from; r < static_cast<size_t>(c.m); ++r) {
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

std::string SoldClassesText(const SoldDraw& draw) {
  if (!draw.counts) return "";
  const SoldCounts& c = *draw.counts;
  std::string out;
  for (const SoldCounts::Class& cl : c.classes) {
    const bool shared = cl.code != kUnique;
    out += std::string(c.names.Text(cl.name)) + "," + (shared ? std::string(c.shared.Text(cl.code)) : "") + ": " +
           std::to_string(shared ? c.Mult(cl.name, cl.code) : c.uniqueCount[cl.name]) + " tickets, weight " +
           std::to_string(cl.weight) + "\n";
  }
  for (int64_t r = 0; r < c.m; ++r) out += std::to_string(c.classOf[r]) + (r + 1 < c.m ? " " : "\n");
  return out;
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
  SoldDraw draw = PrepareSoldDraw(index);
  outcome.verdict = draw.verdict;
  if (draw.verdict == DrawVerdict::kReady) outcome.picks = DrawFromSold(draw, &index);
  return outcome;
}
