// drawdesk's commands for events (a BBS's event, cron): draw, reset and status, run in the
// working directory without a question, each under the round's lock (so a door's save
// never falls between what they read and what they write). They print plain lines of
// "key: value" on standard output, one value a line, always in this order:
//
//   draw     tickets sold: N           the tickets the winners were drawn from
//            winner 1: NAME            then ticket 1: CODE, winner 2, ticket 2,
//            ticket 1: CODE            winner 3, ticket 3 (all three places, whatever
//            ...                       the number of prizes)
//   status   tickets in the round: N   sysop.cfg's total
//            tickets sold: N           the tickets of sold.dat
//            tickets left: N           tickleft.dat
//            players: N                the records of players.dat
//            lock date: MM-DD-YYYY     sysop.cfg's lock date as written
//            locked: yes | no          whether the door is locked today
//            winner 1: NAME ...        winner.dat, as for draw
//   reset    nothing
//
// Ticket numbers are in their written form (500, 2.5); names and codes as stored.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/ticket_count.h"
#include "common/winners_file.h"
#include "drawdesk/command_line.h"
#include "drawdesk/round_state.h"

struct CommandStreams {
  std::ostream& out;  // the printed lines
  std::ostream& err;  // why a draw was refused
};

// Runs kDraw, kReset or kStatus. Returns the exit code: 0 done, 2 a draw refused because
// sold.dat holds no three tickets of three different callers with three different codes,
// or because the board plays in a league, whose hub draws (the reason on `err`, nothing
// changed). A file missing, malformed or not writable
// throws DataFileError or PlatformError, every file of the round left as it was.
int RunDeskCommand(DeskAction action, const CommandStreams& streams);

// Makes `dir` the working directory; PlatformError naming it and the reason otherwise.
void EnterDoorDirectory(const std::string& dir);
// Refuses a working directory without sysop.cfg: it is no door directory, and nothing is
// created or changed there. DataFileError (missing) naming the folder and raffle-setup.
void CheckDoorDirectory();

std::string DrawReportText(int64_t ticketsSold, const Winners& winners);

std::string RoundStateText(const RoundState& state);
