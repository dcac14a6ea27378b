/*
 * Converts the raffle configuration between its text and a RaffleConfig, and decides from the lock
 * date whether the round is closed. Values are found by their line number, so the parser and
 * RaffleConfigText must keep the same order. The lock date is stored as text and only interpreted
 * in RoundLocked, so a file with a bad date still loads.
 */
#include "common/raffle_config.h"

#include "common/data_file.h"
#include "common/date_text.h"
#include "common/line_forms.h"
#include "common/text.h"

namespace {

constexpr int kConfigLines = 16;
constexpr int kLockDateLine = 5;

// Reads line `n` (1-based) as a one-number written line. The number must stand on its own
// line: an empty line is a missing value, never the next line's.
template <typename ReadField>
auto NumberOnLine(LineReader& r, int n, std::string_view what, ReadField read) {
  // Sets the position outright, so anything left on an earlier line after its number is ignored
  // and the whole lines read in between need not move the reader.
  r.line = static_cast<size_t>(n - 1);
  r.col = 0;
  r.afterComma = false;
  // Field reading would pass over an empty line and take the next line's number, shifting the
  // values without an error.
  if (r.line >= r.lines.size() || Trim(r.lines[r.line]).empty())
    throw DataFileError(r.file, n, std::string(what) + " is missing");
  return read(r, what);
}

std::string WholeLineAt(const LineReader& r, int n, std::string_view what, bool required) {
  size_t i = static_cast<size_t>(n - 1);
  if (i < r.lines.size()) return r.lines[i];
  if (required) throw DataFileError(r.file, n, std::string(what) + " is missing");
  return "";
}

}  // namespace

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
  for (int prize = 0; prize < 3; ++prize)
    for (int line = 0; line < 3; ++line)
      c.prizeLines[prize][line] = WholeLineAt(r, 8 + prize * 3 + line, "prize line", false);
  return c;
}

RaffleConfig ReadRaffleConfig(const std::string& file) { return ParseRaffleConfig(file, ReadDataFile(file)); }

// The texts must not contain line breaks, as one would push the following values onto the wrong
// lines when read back.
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

bool RoundLocked(const RaffleConfig& config, std::string_view today) {
  int64_t lockDay = 0, todayDay = 0;
  if (!DayNumberOfDate(config.lockDate, lockDay))
    throw DataFileError(kSysopConfigFile, kLockDateLine,
                        "lock date \"" + config.lockDate + "\" is not a date (MM-DD-YYYY)");
  if (!DayNumberOfDate(today, todayDay))
    throw DataFileError(kSysopConfigFile, 0, "today's date \"" + std::string(today) + "\" is not a date");
  // Day numbers order correctly across years, where the texts would not: "12-31-1999" sorts after
  // "01-01-2000". With lock date 03-01-2000, 02-29-2000 is still open and 03-01-2000 is locked.
  return todayDay >= lockDay;
}
