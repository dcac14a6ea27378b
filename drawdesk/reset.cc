#include "drawdesk/reset.h"

#include "common/data_file.h"
#include "common/players_file.h"
#include "common/raffle_log.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "common/winners_file.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/draw.h"
#include "drawdesk/round_guard.h"

void ResetRoundFiles() {
  RoundLockHeld held;
  // All written aside or opened first: a full disk or a read-only folder resets nothing.
  FileChanges changes;
  StageReplaceDataFile(changes, kWinnersFile, WinnersText(NoWinners()));
  StageReplaceDataFile(changes, kTicketsLeftFile, TicketsLeftText(0));
  StageEmptyDataFile(changes, kRaffleLogFile);
  StageEmptyDataFile(changes, kTempWinnersFile);
  StageEmptyDataFile(changes, kPlayersFile);
  StageEmptyDataFile(changes, kSoldFile);
  CommitDataFileChanges(changes);
}

void ResetRaffle() {
  DeskClear();
  DeskPrintLine("Resetting door -- please wait.");
  ResetRoundFiles();
  AskText("Done. [ENTER]");
}
