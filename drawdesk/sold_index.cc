/*
 * Counts and checks a ticket file in one read and keeps offsets from which single tickets are
 * found again. ReadSold fixes the length, cuts it at line starts and has RunSideBySide run
 * CountPart on the parts; only afterwards, in file order, do the parts get their first ticket
 * numbers. SoldTicketAt goes from a record to its part, then to the mark before it, and reads on
 * from there. It needs an index from IndexSold, since CountSold keeps no marks.
 */
#include "drawdesk/sold_index.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "platform/processors.h"

namespace {

constexpr int kMostParts = 8;

// The part's tickets, and with `marked` where every kSoldMarkEvery-th begins. The lines
// between two marks are taken by the quick check where they are in the written form.
void CountPart(const std::string& file, SoldPart& part, bool marked) {
  TicketStream stream;
  OpenTicketStream(stream, file, part.end - part.offset, part.offset);
  TicketView ticket;
  for (;;) {
    // The distance to the next ticket that needs a mark: after 1000 tickets it is 24. At 1024 it
    // is the full 1024, which sends that line past the quick check to NextTicket, so that its
    // start can be recorded.
    const int64_t toMark = marked ? kSoldMarkEvery - part.tickets % kSoldMarkEvery : std::numeric_limits<int64_t>::max();
    if (!marked || toMark < kSoldMarkEvery) {
      const int64_t skipped = SkipWrittenTickets(stream, toMark);
      part.tickets += skipped;
      if (skipped > 0) continue;
    }
    if (!NextTicket(stream, ticket)) return;
    if (marked && part.tickets % kSoldMarkEvery == 0) part.marks.push_back(stream.lineStart);
    ++part.tickets;
  }
}

int PartsFor(int64_t length, const SoldIndexOptions& options) {
  int most = options.parts > 0 ? options.parts : std::min(UsableProcessors(), kMostParts);
  // With 4 MiB as the smallest part, 10 MiB gives 2 parts and 100 MiB gives 25, by default cut to
  // at most 8. options.parts replaces the 8, not the limit by size.
  const int64_t bySize = std::max<int64_t>(1, length / std::max<int64_t>(1, options.smallestPart));
  return static_cast<int>(std::clamp<int64_t>(bySize, 1, most));
}

}  // namespace

namespace {

// The file split and read side by side; `marked` keeps the marks.
SoldIndex ReadSold(const std::string& file, const SoldIndexOptions& options, bool marked) {
  SoldIndex index;
  index.file = file;
  index.length = DataFileSize(file);
  if (index.length < 0) throw DataFileError(file, 0, "the file is missing", true);

  // The parts begin at line starts, so each is read as a file of its own would be.
  const int count = PartsFor(index.length, options);
  std::vector<SoldPart> parts;
  int64_t from = 0;
  for (int k = 1; k <= count && from < index.length; ++k) {
    // The max keeps a cut from moving backwards when a long line has already carried `from` past
    // the even share. A part left empty is dropped below, so there may be fewer than `count`.
    const int64_t to = k == count ? index.length
                                  : NextLineStart(file, std::max(from, index.length / count * k), index.length);
    if (to <= from) continue;
    SoldPart part;
    part.offset = from;
    part.end = to;
    parts.push_back(std::move(part));
    from = to;
  }

  const std::vector<std::exception_ptr> failures =
      RunSideBySide(parts.size(), [&](size_t k) { CountPart(file, parts[k], marked); });
  // Going in file order makes the error thrown the file's first: the parts before it were read
  // whole, so index.tickets is their exact count.
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].firstTicket = index.tickets;
    // Every line before this part was a ticket: its line numbers follow theirs.
    if (failures[k]) ThrowPartFailure(failures[k], index.tickets);
    index.tickets += parts[k].tickets;
  }
  index.parts = std::move(parts);
  return index;
}

}  // namespace

SoldIndex IndexSold(const std::string& file, const SoldIndexOptions& options) { return ReadSold(file, options, true); }

int64_t CountSold(const std::string& file, const SoldIndexOptions& options) {
  return ReadSold(file, options, false).tickets;
}

std::vector<std::exception_ptr> RunSideBySide(size_t count, const std::function<void(size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  auto run = [&](size_t k) {
    try {
      work(k);
    } catch (...) {
      // Caught here because an exception leaving a std::thread ends the process. Each call writes
      // its own slot of a vector sized beforehand, so no lock is needed.
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (size_t k = 1; k < count; ++k) workers.emplace_back(run, k);
  if (count > 0) run(0);
  for (std::thread& w : workers) w.join();
  return failures;
}

void ThrowPartFailure(const std::exception_ptr& failure, int64_t ticketsBefore) {
  try {
    std::rethrow_exception(failure);
  } catch (const DataFileError& e) {
    if (e.line == 0 || e.systemError != 0) throw;
    throw DataFileError(e.file, static_cast<int>(ticketsBefore + e.line), e.problem);
  }
}

TicketLine SoldTicketAt(const SoldIndex& index, int64_t record) {
  auto after = std::upper_bound(index.parts.begin(), index.parts.end(), record,
                                [](int64_t r, const SoldPart& p) { return r < p.firstTicket; });
  if (record < 0 || record >= index.tickets || after == index.parts.begin())
    throw DataFileError(index.file, 0, "holds no ticket " + std::to_string(record + 1));
  const SoldPart& part = *(after - 1);
  const int64_t local = record - part.firstTicket;
  // With parts starting at tickets 0 and 5000, record 6100 is local 1100: mark 1, then 76 tickets
  // passed over and the 77th kept.
  const size_t mark = static_cast<size_t>(local / kSoldMarkEvery);
  const int64_t from = part.marks[mark], to = mark + 1 < part.marks.size() ? part.marks[mark + 1] : part.end;
  TicketStream stream;
  OpenTicketStream(stream, index.file, to - from, from);
  TicketView ticket;
  for (int64_t skip = local % kSoldMarkEvery; skip >= 0; --skip)
    if (!NextTicket(stream, ticket)) throw DataFileError(index.file, 0, "the file changed while the winners were drawn");
  return {std::string(ticket.name), std::string(ticket.code)};
}
