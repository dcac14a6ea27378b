// Closing a round: count the sold tickets, draw three winners (three different callers
// with three different ticket codes, every such choice of sold.dat records equally
// likely), show them, and on the sysop's word record them: winner.dat, the bulletins,
// the emptied ticket files, the full tickets left and the log block.
//
// tempwin.dat holds the latest draw, as three written lines of name and ticket code, and
// is emptied once they are recorded; until then nothing else is changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/raffle_config.h"
#include "common/round_journal.h"
#include "platform/files.h"
#include "common/ticket_lines.h"
#include "common/winners_file.h"
#include "drawdesk/sold_draw.h"
#include "league/league_state.h"

constexpr const char* kTempWinnersFile = "tempwin.dat";

// Why no draw can be made, for the sysop; empty for kReady.
std::string RefusalText(DrawVerdict verdict);

// Why the board's own draw is refused on a board that plays in a league (league.cfg in the
// door directory), whose rounds the league's hub draws; empty on a board of its own.
// DataFileError when league.cfg is malformed.
std::string LeagueDrawRefusal();

// The three winners of tempwin.dat; DataFileError when it is missing or holds fewer.
Winners ReadTempWinners(const std::string& file = kTempWinnersFile);

// The recording step, with its messages, under the round's lock: the bulletins, winner.dat,
// tempwin.dat emptied, sold.dat emptied, tickleft.dat full, the log block, players.dat
// emptied, as one step: a path or a file that cannot be written (a full disk, a read-only
// folder) stops it with every file as it was. `soldSizeDrawn` is sold.dat's length when
// the winners were drawn: when a caller has saved tickets since, nothing is recorded and
// the answer is false (after a message).
bool RecordWinners(const RaffleConfig& config, const std::string& date, int64_t soldSizeDrawn);
// The same recording of `winners`, for a caller that already holds the round's lock (and
// so knows sold.dat is as the draw read it); prints the messages from "Resetting sold
// ticket file....". Throws like RecordWinners, with every file as it was.
void RecordDrawnWinners(const RaffleConfig& config, const Winners& winners, const std::string& date);

// The same recording staged into `change` (the log block's write put first, so that the
// write steps lead), for a caller that commits it together with changes of its own (a
// league result). Prints the recording's messages. With `league`, the bulletins and the
// log block are the league result's, each winner with its board (drawdesk/bulletins.h).
void StageDrawnWinners(RoundChange& change, FileChanges& staged, const RaffleConfig& config, const Winners& winners,
                       const std::string& date, const LeagueResult* league = nullptr);

// Main-menu answer 1.
void FindWinners();
