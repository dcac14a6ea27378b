// The raffle's entry rules: whether a caller may enter (lock date, tickets left, entries
// of the day) and how many tickets the caller may hold (the allowance of extra.dat).
#pragma once

#include <string_view>
#include <vector>

#include "common/extra_file.h"
#include "common/players_file.h"
#include "common/raffle_config.h"

enum class EntryRefusal {
  kNone,           // the caller may go on
  kLocked,         // today is the lock date or later
  kSoldOut,        // no tickets left
  kNoEntriesLeft,  // the day's entries are used up
};

// The three entry rules in their order, decided on the record as it stood before this
// visit. When the caller may go on, the day's entries are counted (on from the stored
// count when the record is dated `today`, else from 1; a new caller's record already
// holds 1) and the record is dated `today`. A lock date that is not a date throws
// DataFileError.
EntryRefusal DecideEntry(const RaffleConfig& config, TicketCount ticketsLeft, bool playerKnown,
                         PlayerRecord& player, std::string_view today);

// The caller's allowance: the count of the last extra.dat line naming the caller, else
// the configured tickets per player.
TicketCount AllowanceFor(TicketCount configured, const std::vector<ExtraAllowance>& extra, std::string_view name);

// The entries-per-day rule alone (a league board's round rules are the league's): the
// third rule of DecideEntry, with its counting and dating.
EntryRefusal CountDayEntry(const RaffleConfig& config, bool playerKnown, PlayerRecord& player, std::string_view today);

// A league caller's allowance: the league's tickets per caller, or the count of the last
// extra.dat line naming the caller when that is lower (a board may hold a caller back in a
// league round, never give one more than the league allows).
TicketCount LeagueAllowanceFor(TicketCount league, const std::vector<ExtraAllowance>& extra, std::string_view name);

// extra.dat's lines; a door directory without the file has no extra allowances.
// DataFileError when the file is there but malformed.
std::vector<ExtraAllowance> ReadExtraAllowances();
