/*
 * Holds the entry decisions without any screen output. DecideEntry puts the round's rules before
 * the day's count, so a refusal by lock date or sell-out leaves the player record untouched; the
 * allowance functions then lay extra.dat over a given figure.
 */
#include "raffle/entry_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/data_file.h"
#include "common/text.h"

EntryRefusal DecideEntry(const RaffleConfig& config, TicketCount ticketsLeft, bool playerKnown,
                         PlayerRecord& player, std::string_view today) {
  if (RoundLocked(config, today)) return EntryRefusal::kLocked;
  if (ticketsLeft <= 0) return EntryRefusal::kSoldOut;
  return CountDayEntry(config, playerKnown, player, today);
}

EntryRefusal CountDayEntry(const RaffleConfig& config, bool playerKnown, PlayerRecord& player, std::string_view today) {
  if (playerKnown) {
    if (Trim(player.lastDate) == today) {
      if (static_cast<double>(player.entriesToday) > static_cast<double>(config.entriesPerDay))
        return EntryRefusal::kNoEntriesLeft;
      // At the largest int32_t the count stays put rather than overflow.
      if (player.entriesToday < std::numeric_limits<int32_t>::max()) ++player.entriesToday;
    } else {
      player.entriesToday = 1;
    }
  }
  // Reached by new callers too, whose count is left as it is.
  player.lastDate = std::string(today);
  return EntryRefusal::kNone;
}

TicketCount AllowanceFor(TicketCount configured, const std::vector<ExtraAllowance>& extra, std::string_view name) {
  TicketCount allowance = configured;
  ExtraAllowanceFor(extra, name, allowance);
  return allowance;
}

TicketCount LeagueAllowanceFor(TicketCount league, const std::vector<ExtraAllowance>& extra, std::string_view name) {
  TicketCount allowance = league;
  // With a league figure of 10, a line of 5 gives 5 and a line of 20 gives 10.
  if (ExtraAllowanceFor(extra, name, allowance)) allowance = std::min(allowance, league);
  return allowance;
}

std::vector<ExtraAllowance> ReadExtraAllowances() {
  try {
    return ReadExtraFile();
  } catch (const DataFileError& e) {
    if (e.missing) return {};
    throw;
  }
}
