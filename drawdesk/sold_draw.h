// The draw straight from sold.dat, read in passes through common/ticket_stream.h, holding
// per caller a few counts and per ticket code that occurs more than once its counts by
// caller: memory in proportion to the callers, not the tickets. It draws exactly as the
// sampler (drawdesk/sampler.h) does from the same records: every ordered triple of records
// with three different names and three different codes equally likely, with the same
// random numbers taken in the same order, so the same seed picks the same records.
//
// Pass 1 counts each caller's tickets and marks each code's hash in a bit table; a code
// whose bit was set already may occur twice. Pass 2 counts those codes exactly, by their
// texts. The weights of the first pick then follow from per-caller and per-shared-code
// sums; passes 3 to 5 pick the first, second and third winners, each ending at its pick.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/winners_file.h"
#include "drawdesk/sampler.h"
#include "drawdesk/sold_index.h"

struct SoldCounts;  // what passes 1 and 2 found

struct SoldDraw {
  std::string file;
  int64_t length = 0;   // the bytes read by pass 1; the later passes read the same
  int64_t tickets = 0;  // the records of sold.dat
  DrawVerdict verdict = DrawVerdict::kFewNames;
  std::shared_ptr<const SoldCounts> counts;
};

// Passes 1 and 2, over the file's first `length` bytes (-1: as long as it is now).
// DataFileError when the file is missing or a line is malformed.
SoldDraw PrepareSoldDraw(const std::string& file, int64_t length = -1);

// The number of valid ordered triples (saturating at the largest 64-bit value); 0 when the
// draw is not ready. Exposed for tests.
uint64_t SoldValidTriples(const SoldDraw& draw);

struct SoldPicks {
  Winners winners;
  DrawTriple records;  // their record numbers, from 0
};
// Passes 3 to 5, from the process's random source; the draw must be kReady. DataFileError
// when the file no longer holds what pass 1 read.
SoldPicks DrawFromSold(const SoldDraw& draw);

// The draw drawdesk makes, in about one read of the file (the index's): up to `tries`
// times three ticket numbers taken at random, each of the file's tickets equally likely
// each time; the first three tickets so taken with three different names and three
// different codes are the winners. Each try is equally likely to be any triple, so the
// first valid one is equally likely to be any valid triple; when every try fails (few
// callers, or no valid triple at all) the draw above makes it, from the same bytes, with
// the same distribution: either way every valid triple is equally likely.
constexpr int kSoldDrawTries = 64;
struct SoldOutcome {
  DrawVerdict verdict = DrawVerdict::kFewNames;
  SoldPicks picks;  // when kReady
};
SoldOutcome DrawSoldWinners(const SoldIndex& index, int tries = kSoldDrawTries);
