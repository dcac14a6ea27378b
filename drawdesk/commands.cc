/*
 * Runs the commands that ask no question and turns their outcome into an exit status and plain
 * "key: value" text. RunDeskCommand picks the command; draw and status hold the round's lock while
 * they read the round's files, and draw keeps it until the winners are recorded. The report
 * functions only format values they are given. File failures are not turned into a status here but
 * leave as exceptions.
 */
#include "drawdesk/commands.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

#include "common/data_file.h"
#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/text.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "drawdesk/draw.h"
#include "drawdesk/reset.h"
#include "common/round_lock.h"
#include "drawdesk/sold_draw.h"
#include "drawdesk/standings.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

std::string Line(const std::string& key, const std::string& value) { return key + ": " + value + "\n"; }

std::string WinnerLines(const Winners& winners) {
  std::string out;
  for (int place = 0; place < 3; ++place) {
    std::string n = std::to_string(place + 1);
    out += Line("winner " + n, winners[place].name) + Line("ticket " + n, winners[place].code);
  }
  return out;
}

// Needs no check of sold.dat's size, unlike RecordWinners, because one lock covers both the
// reading and the recording. Both refusals return before anything is written.
int Draw(const CommandStreams& streams) {
  if (std::string league = LeagueDrawRefusal(); !league.empty()) {
    streams.err << "drawdesk: " << league << "\n";
    return 2;
  }
  RaffleConfig config = ReadRaffleConfig();
  // Held from the read of sold.dat to the end of the recording: no caller's ticket can
  // arrive unseen and be emptied away with the round.
  RoundLockHeld held;
  const SoldIndex sold = IndexSold(kSoldFile);
  const SoldOutcome outcome = DrawSoldWinners(sold);
  if (outcome.verdict != DrawVerdict::kReady) {
    streams.err << "drawdesk: " << RefusalText(outcome.verdict) << "\n";
    return 2;
  }
  const Winners& winners = outcome.picks.winners;
  RecordDrawnWinners(config, winners, DateText(Now()));
  // The count comes from the index in memory, since recording has already emptied sold.dat.
  // Printing last means a failed recording prints no winners.
  streams.out << DrawReportText(sold.tickets, winners);
  return 0;
}

// The state is declared outside the inner block so that the lock is released before printing; slow
// output then keeps no door waiting.
int Status(const CommandStreams& streams) {
  RoundState state;
  {
    // The files as one moment of the round, never half of a caller's save.
    RoundLockHeld held;
    state = ReadRoundState(DateText(Now()));
  }
  streams.out << RoundStateText(state);
  return 0;
}

}  // namespace

int RunDeskCommand(DeskAction action, const CommandStreams& streams) {
  switch (action) {
    case DeskAction::kDraw:
      return Draw(streams);
    case DeskAction::kReset:
      ResetRoundFiles();
      return 0;
    case DeskAction::kStatus:
      return Status(streams);
    case DeskAction::kPage:
      WriteStandingsPageNow(streams.out);
      return 0;
    // The menu, league, help, version and usage-error actions are not run by this function and get
    // status 1.
    default:
      return 1;
  }
}

// Relative file names such as sold.dat resolve against the directory set here, so this has to come
// before the files are used.
void EnterDoorDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) throw PlatformError{ec.value(), dir, dir + ": cannot enter the door directory: " + ec.message()};
}

void CheckDoorDirectory() {
  if (PathExists(kSysopConfigFile)) return;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  // If the working directory cannot be named either, the message falls back to "." and still
  // reports the missing file.
  if (ec) here = ".";
  throw DataFileError(kSysopConfigFile, 0,
                      "the file is missing, so " + here + " is no door directory; nothing was changed (raffle-setup " +
                          here + " makes one)",
                      true);
}

std::string DrawReportText(int64_t ticketsSold, const Winners& winners) {
  return Line("tickets sold", std::to_string(ticketsSold)) + WinnerLines(winners);
}

// Ticket totals go through TicketCountText because they may be fractional, such as 2.5; sold
// tickets and players are plain whole counts.
std::string RoundStateText(const RoundState& state) {
  return Line("tickets in the round", TicketCountText(state.totalTickets)) +
         Line("tickets sold", std::to_string(state.ticketsSold)) +
         Line("tickets left", TicketCountText(state.ticketsLeft)) +
         Line("players", std::to_string(state.players)) + Line("lock date", state.lockDate) +
         Line("locked", state.locked ? "yes" : "no") + WinnerLines(state.winners);
}
