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
  EmptyLog();
  EmptyDataFile(kTempWinnersFile);
  EmptyDataFile(kPlayersFile);
  EmptyDataFile(kSoldFile);
  WriteWinners(NoWinners());
  WriteTicketsLeft(0);
}

void ResetRaffle() {
  DeskClear();
  DeskPrintLine("Resetting door -- please wait.");
  ResetRoundFiles();
  AskText("Done. [ENTER]");
}
