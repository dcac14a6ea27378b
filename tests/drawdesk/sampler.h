// The draw's test oracle, the in-memory winner sampler: three sold tickets of three different callers with three different
// ticket codes, every such ordered triple of sold.dat records equally likely. That is the
// distribution of drawing three records at random and drawing all three again until
// names and codes all differ, reached here in a bounded number of steps (two linear
// passes per draw) however the tickets are spread.
//
// Tickets are given as small ids: equal ids mean equal texts (exact comparison). The
// product's draw (drawdesk/sold_draw.h) reads sold.dat instead and must draw as this does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "drawdesk/sold_draw.h"

// Ids of the texts of a list, in order: the first text seen gets 0, the next new one 1...
// At most kMaxDrawRecords texts.
struct InternedTexts {
  std::vector<uint32_t> ids;
  uint32_t distinct = 0;
};
InternedTexts InternTexts(const std::vector<std::string_view>& texts);

// What the sampler keeps between draws from the same tickets.
struct DrawPool {
  std::vector<uint32_t> name;    // per record
  std::vector<uint32_t> code;    // per record
  uint32_t nameCount = 0;
  uint32_t codeCount = 0;
  std::vector<uint32_t> multiplicity;  // per record: records with its name and its code
  std::vector<uint64_t> weight;  // per record: the valid ordered completions it starts
  std::vector<uint32_t> nameDegree;
  std::vector<uint32_t> codeDegree;
};

// Builds the pool from the records' name and code ids (both lists as long as sold.dat).
// Anything but kReady means no draw can be made.
DrawVerdict PrepareDraw(std::vector<uint32_t> nameIds, uint32_t nameCount,
                        std::vector<uint32_t> codeIds, uint32_t codeCount, DrawPool& pool);

// Record indices of the three winners, from the process's random source. The pool must
// have been prepared with kReady.
DrawTriple DrawWinners(const DrawPool& pool);

// The number of valid ordered triples (saturating at the largest 64-bit value); 0 when
// none. Exposed for tests.
uint64_t ValidTripleCount(const DrawPool& pool);
