// sold.dat counted and checked in one read, keeping where every 1024th ticket begins, so
// that any ticket is read again by its number with one short read. The file is split at
// line ends into parts read side by side, one per usable processor (at most 8) for a large
// file; each part is read and checked by common/ticket_lines.h as every reader of
// sold.dat is (the written form by its quick check, SkipWrittenTickets), and a malformed
// line is told by its number in the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "common/ticket_lines.h"

constexpr int64_t kSoldMarkEvery = 1024;

struct SoldPart {
  int64_t offset = 0;       // where its first line begins
  int64_t end = 0;          // where the next part begins (or the length counted)
  int64_t firstTicket = 0;  // the number of its first ticket, from 0
  int64_t tickets = 0;
  std::vector<int64_t> marks;  // marks[k]: where its ticket k * kSoldMarkEvery begins
};

struct SoldIndex {
  std::string file;
  int64_t length = 0;  // the bytes counted; later reads read no further
  int64_t tickets = 0;
  std::vector<SoldPart> parts;
};

struct SoldIndexOptions {
  int parts = 0;                         // 0: one per usable processor, at most 8
  int64_t smallestPart = int64_t{4} << 20;  // a file is not split into parts smaller than this
};

// DataFileError when the file is missing or a line is malformed (the first one).
SoldIndex IndexSold(const std::string& file, const SoldIndexOptions& options = {});

// The tickets of the file, read and checked as IndexSold reads them, keeping no marks.
int64_t CountSold(const std::string& file, const SoldIndexOptions& options = {});

// Ticket `record` (from 0, below index.tickets) as the file holds it now; DataFileError
// when the file no longer holds it where the index found it.
TicketLine SoldTicketAt(const SoldIndex& index, int64_t record);

// Runs work(k) for every k below `count` side by side, k = 0 on the calling thread, and
// waits for them all; what each threw, by k (null where it returned).
std::vector<std::exception_ptr> RunSideBySide(size_t count, const std::function<void(size_t)>& work);

// Throws what a part threw; a malformed line's number (counted from the part's first line)
// is told as the whole file counts it, after the `ticketsBefore` tickets of the parts before.
[[noreturn]] void ThrowPartFailure(const std::exception_ptr& failure, int64_t ticketsBefore);
