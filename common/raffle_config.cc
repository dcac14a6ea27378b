/*
 * Turns the raffle configuration text into a RaffleConfig and back, and tells from it whether the
 * round is locked. Parsing addresses each value by its line number, so an error can name the line
 * at fault. The range functions return the end of a sentence instead of throwing; CheckRange turns
 * that into an error for a file. The lock date is kept as text and becomes a day number only when
 * RoundLocked asks.
 */
#include "common/raffle_config.h"

#include "common/data_file.h"
#include "common/date_text.h"
#include "common/line_forms.h"
#include "common/text.h"

namespace {

// Shared by the parser and RoundLocked, so both name the same line.
constexpr int kLockDateLine = 5;

// Reads line `n` (1-based) as a one-number written line. The number must stand on its own
// line: an empty line is a missing value, never the next line's.
template <typename ReadField>
auto NumberOnLine(LineReader& r, int n, std::string_view what, ReadField read) {
  // The previous field read may have left the reader in mid-line or after a comma. Setting all
  // three values makes each number independent of the reads before it.
  r.line = static_cast<size_t>(n - 1);
  r.col = 0;
  r.afterComma = false;
  if (r.line >= r.lines.size() || Trim(r.lines[r.line]).empty())
    throw DataFileError(r.file, n, std::string(what) + " is missing");
  return read(r, what);
}

// Only an absent line counts as missing here; a line that is present but empty is returned as it
// is, even when required.
std::string WholeLineAt(const LineReader& r, int n, std::string_view what, bool required) {
  size_t i = static_cast<size_t>(n - 1);
  if (i < r.lines.size()) return r.lines[i];
  if (required) throw DataFileError(r.file, n, std::string(what) + " is missing");
  return "";
}

// A number of line `n` refused as `range` says (nothing when the range is "").
void CheckRange(const LineReader& r, int n, std::string_view what, const std::string& shown,
                const std::string& range) {
  if (!range.empty()) throw DataFileError(r.file, n, std::string(what) + " " + shown + " " + range);
}

}  // namespace

std::string TotalTicketsRange(TicketCount total) { return total >= 0 ? "" : "must be 0 or more"; }
// Ticket counts are held times 10000, so a bare 1 here would let a ten-thousandth of a ticket
// pass.
std::string TicketsPerPlayerRange(TicketCount each) { return each >= WholeTickets(1) ? "" : "must be 1 or more"; }
std::string EntriesPerDayRange(float entries) { return entries >= 0 ? "" : "must be 0 or more"; }
// Exact comparison works because small whole numbers have exact float values; 2.5 is refused.
std::string PrizeCountRange(float prizes) {
  return prizes == 1 || prizes == 2 || prizes == 3 ? "" : "must be 1, 2 or 3";
}
std::string LockDateRange(std::string_view lockDate) {
  int64_t day = 0;
  return DayNumberOfDate(lockDate, day) ? "" : "must be a date of the calendar, MM-DD-YYYY";
}

RaffleConfig ParseRaffleConfig(const std::string& file, std::string_view text) {
  LineReader r = ReaderOfText(file, text);
  RaffleConfig c;
  c.totalTickets = NumberOnLine(r, 1, "total tickets", ReadTicketCountField);
  c.ticketsPerPlayer = NumberOnLine(r, 2, "tickets per player", ReadTicketCountField);
  c.colorBulletinPath = WholeLineAt(r, 3, "colour bulletin path", true);
  c.monoBulletinPath = WholeLineAt(r, 4, "plain bulletin path", true);
  c.lockDate = WholeLineAt(r, kLockDateLine, "lock date", true);
  c.entriesPerDay = NumberOnLine(r, 6, "entries per day", ReadSingleField);
  c.prizeCount = NumberOnLine(r, 7, "number of prizes", ReadSingleField);
  // The second prize's last line is 8 + 1 * 3 + 2 = 13.
  for (int prize = 0; prize < 3; ++prize)
    for (int line = 0; line < 3; ++line)
      c.prizeLines[prize][line] = WholeLineAt(r, 8 + prize * 3 + line, "prize line", false);
  CheckRange(r, 1, "total tickets", TicketCountText(c.totalTickets), TotalTicketsRange(c.totalTickets));
  CheckRange(r, 2, "tickets per player", TicketCountText(c.ticketsPerPlayer), TicketsPerPlayerRange(c.ticketsPerPlayer));
  CheckRange(r, 6, "entries per day", SingleText(c.entriesPerDay), EntriesPerDayRange(c.entriesPerDay));
  CheckRange(r, 7, "number of prizes", SingleText(c.prizeCount), PrizeCountRange(c.prizeCount));
  return c;
}

RaffleConfig ReadRaffleConfig(const std::string& file) { return ParseRaffleConfig(file, ReadDataFile(file)); }

// The order must match the line numbers in ParseRaffleConfig. Empty prize lines are written too,
// which keeps later ones in their places.
std::string RaffleConfigText(const RaffleConfig& c) {
  std::string out = WrittenLine({TicketCountText(c.totalTickets)}) + WrittenLine({TicketCountText(c.ticketsPerPlayer)}) +
                    PlainLine(c.colorBulletinPath) + PlainLine(c.monoBulletinPath) + PlainLine(c.lockDate) +
                    WrittenLine({SingleText(c.entriesPerDay)}) + WrittenLine({SingleText(c.prizeCount)});
  for (const auto& prize : c.prizeLines)
    for (const std::string& line : prize) out += PlainLine(line);
  return out;
}

void WriteRaffleConfig(const RaffleConfig& config, const std::string& file) {
  ReplaceDataFile(file, RaffleConfigText(config));
}

// Day numbers are compared because the texts begin with the month and would sort wrongly across
// years. With lock day 100, day 99 is open and day 100 is locked.
bool RoundLocked(const RaffleConfig& config, std::string_view today) {
  int64_t lockDay = 0, todayDay = 0;
  if (!DayNumberOfDate(config.lockDate, lockDay))
    throw DataFileError(kSysopConfigFile, kLockDateLine,
                        "lock date \"" + config.lockDate + "\" is not a date (MM-DD-YYYY)");
  if (!DayNumberOfDate(today, todayDay))
    throw DataFileError(kSysopConfigFile, 0, "today's date \"" + std::string(today) + "\" is not a date");
  return todayDay >= lockDay;
}
