// sysop.cfg, the raffle configuration: sixteen lines in this order.
//
//   1     totalTickets        written line, one number (ticket count)
//   2     ticketsPerPlayer    written line, one number (ticket count)
//   3     colorBulletinPath   plain line
//   4     monoBulletinPath    plain line
//   5     lockDate            plain line, a date text (the first locked day)
//   6     entriesPerDay       written line, one number (single precision)
//   7     prizeCount          written line, one number (single precision), 1-3
//   8-10  prizeLines[0][0..2] plain lines (prize 1), may be empty
//   11-13 prizeLines[1][0..2] plain lines (prize 2)
//   14-16 prizeLines[2][0..2] plain lines (prize 3)
//
// Numbers are read by field reading from their own line; plain lines whole (commas and
// leading blanks kept). Prize lines missing at the end of the file read as empty (an
// editor may drop empty last lines); lines 1-7 must be there.
#pragma once

#include <array>
#include <string>

#include "common/ticket_count.h"

constexpr const char* kSysopConfigFile = "sysop.cfg";

struct RaffleConfig {
  TicketCount totalTickets = 0;
  TicketCount ticketsPerPlayer = 0;
  std::string colorBulletinPath;
  std::string monoBulletinPath;
  std::string lockDate;
  float entriesPerDay = 0;
  float prizeCount = 0;
  std::array<std::array<std::string, 3>, 3> prizeLines;  // [prize][line]

  bool operator==(const RaffleConfig&) const = default;
};

// Reads sysop.cfg; DataFileError when it is missing, a line is missing, a number is not
// a number or a number is out of its range (below). The lock date is not checked here
// (see RoundLocked).
RaffleConfig ReadRaffleConfig(const std::string& file = kSysopConfigFile);
RaffleConfig ParseRaffleConfig(const std::string& file, std::string_view text);

// What each value may be, as the end of a sentence ("must be 1 or more"); "" when the
// value can stand. The door could not run a round with another value: the editor asks
// again, and a file holding one is refused naming its line.
std::string TotalTicketsRange(TicketCount total);      // 0 or more
std::string TicketsPerPlayerRange(TicketCount each);   // 1 or more
std::string EntriesPerDayRange(float entries);         // 0 or more
std::string PrizeCountRange(float prizes);             // 1, 2 or 3
std::string LockDateRange(std::string_view lockDate);  // a date of the calendar

// The sixteen lines, CR LF each.
std::string RaffleConfigText(const RaffleConfig& config);
// Replaces sysop.cfg atomically.
void WriteRaffleConfig(const RaffleConfig& config, const std::string& file = kSysopConfigFile);

// Whether the door is locked on `today` (a date text): today's day number is the lock
// date's or later, so the lock date itself is the first locked day. A lock date that is
// not a date throws DataFileError naming sysop.cfg line 5.
bool RoundLocked(const RaffleConfig& config, std::string_view today);
