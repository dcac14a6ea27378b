// The round's draw: three winners of sold.dat, three different callers with three
// different ticket codes, every such ordered triple of tickets equally likely. Two draws
// make it, and DrawSoldWinners says which runs when:
//
//  1. The tries, first, over the index's one read (sold_index.h): up to kSoldDrawTries
//     times three ticket numbers taken at random; the first three so taken with three
//     different names and three different codes are the winners.
//  2. The exact passes, when every try failed (few callers, or no valid triple at all):
//     PrepareSoldDraw and DrawFromSold read sold.dat in passes through
//     common/ticket_lines.h, holding per caller a few counts, per ticket code that occurs
//     more than once its counts by caller, and per ticket its class (4 bytes: its caller
//     and, when the code is shared, the code). They draw with the same distribution, and exactly as the tests' oracle
//     (tests/drawdesk/sampler.h) does from the same records, with the same random numbers
//     taken in the same order.
//
// Passes 1 and 2 run over the index's parts side by side (split at line ends, one per
// usable processor), each part with tables of its own. Pass 1 counts each caller's tickets
// and marks each code's hash in one bit table, with atomic ors; a code whose bits were set
// already (by whichever part met it first) may occur twice. Pass 2 counts those codes
// exactly, by their texts and by caller, and gives each ticket its class. The parts'
// tables are merged in the file's order, so the counts and classes are the same however
// the file is split. The weights of the first pick then follow from per-caller and
// per-shared-code sums; passes 3 to 5 pick the first, second and third winners over the
// tickets' classes in memory (a weight per class, not per line read), each ending at its
// pick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/winners_file.h"
#include "drawdesk/sold_index.h"

// The most records a draw counts.
constexpr size_t kMaxDrawRecords = size_t{1} << 30;

enum class DrawVerdict {
  kReady,
  kFewNames,  // fewer than three different names
  kFewCodes,  // fewer than three different codes
  kNoTriple,  // three of each, but no three tickets of different names with different codes
  kTooMany,   // more records than the draw's counts can hold
};

// Three records, by their numbers from 0: the first, second and third winner.
struct DrawTriple {
  size_t first = 0;
  size_t second = 0;
  size_t third = 0;
};

struct SoldCounts;  // what passes 1 and 2 found

struct SoldDraw {
  std::string file;
  int64_t length = 0;   // the bytes the index counted; the passes read no further
  int64_t tickets = 0;  // the records of sold.dat
  DrawVerdict verdict = DrawVerdict::kFewNames;
  std::shared_ptr<const SoldCounts> counts;
};

struct SoldDrawOptions {
  uint64_t hashMask = ~uint64_t{0};  // narrower: codes and names meet at the same hash (tests)
};
// Passes 1 and 2 over the bytes the index counted, its parts side by side, each with
// tables of its own merged afterwards: the same counts and classes however the file is
// split. DataFileError when a line is malformed or the file no longer holds what the
// index counted.
SoldDraw PrepareSoldDraw(const SoldIndex& index, const SoldDrawOptions& options = {});
// The same over the whole file as it is now, in one part; DataFileError also when it is missing.
SoldDraw PrepareSoldDraw(const std::string& file);

// The number of valid ordered triples (saturating at the largest 64-bit value); 0 when the
// draw is not ready. Exposed for tests.
uint64_t SoldValidTriples(const SoldDraw& draw);

// What passes 1 and 2 found, as text: each class (its caller, its code when shared, its
// tickets and the weight of a first pick of one of them), then each ticket's class.
// Exposed for tests.
std::string SoldClassesText(const SoldDraw& draw);

struct SoldPicks {
  Winners winners;
  DrawTriple records;  // their record numbers, from 0
};
// Passes 3 to 5, over the tickets' classes, from the process's random source; then the
// three winners' texts, by `index` when given, else in one read up to the last of them.
// The draw must be kReady. DataFileError when the file no longer holds what pass 1 read.
SoldPicks DrawFromSold(const SoldDraw& draw, const SoldIndex* index = nullptr);

// The draw drawdesk makes: the tries, then the exact passes when every try failed. Up to
// `tries` times three ticket numbers taken at random, each of the file's tickets equally
// likely each time; each try is equally likely to be any triple, so the first valid one is
// equally likely to be any valid triple. When every try fails, PrepareSoldDraw and
// DrawFromSold make it from the same bytes with the same distribution: either way every
// valid triple is equally likely.
constexpr int kSoldDrawTries = 64;
struct SoldOutcome {
  DrawVerdict verdict = DrawVerdict::kFewNames;
  SoldPicks picks;  // when kReady
};
SoldOutcome DrawSoldWinners(const SoldIndex& index, int tries = kSoldDrawTries);
