#include "drawdesk/reset.h"

#include "common/data_file.h"
#include "common/players_file.h"
#include "common/raffle_log.h"
#include "common/round_commit.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "common/winners_file.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/draw.h"
#include "drawdesk/standings.h"
#include "common/round_lock.h"
#include "common/standings_config.h"

void ResetRoundFiles() {
  RoundLockHeld held;
  // Everything written aside or checked first, then one commit: a full disk or a
  // read-only folder resets nothing, and a kill leaves the round all old or all reset.
  // players.dat is replaced by an empty file rather than cut, so that a save under way
  // sees that its round's file is gone.
  RoundChange change;
  FileChanges staged;
  StageRoundReplace(change, staged, kWinnersFile, WinnersText(NoWinners()));
  StageRoundReplace(change, staged, kTicketsLeftFile, TicketsLeftText(0));
  StageRoundReplace(change, staged, kPlayersFile, "");
  StageRoundEmpty(change, kRaffleLogFile);
  StageRoundEmpty(change, kTempWinnersFile);
  StageRoundEmpty(change, kSoldFile);
  // sysop.cfg is read only for a page: a reset needs nothing of it otherwise.
  if (ReadStandingsPagePath()) StagePageAfterChange(change, staged, ReadRaffleConfig(), 0, NoWinners());
  CommitRoundChange(change, staged);
}

void ResetRaffle() {
  DeskClear();
  DeskPrintLine("Resetting door -- please wait.");
  ResetRoundFiles();
  AskText("Done. [ENTER]");
}
