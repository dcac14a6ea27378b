/*
 * Shows a league caller's voided tickets once and then records that they were told.
 */
#include "raffle/league_notice.h"

#include "common/round_commit.h"
#include "common/round_lock.h"
#include "league/league_door.h"
#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
#include "raffle/league_screens.h"
#include "raffle/notice_screen.h"

void TellLeagueVoids(const LeagueBoard& league, const std::string& name) {
  std::vector<NoticeLine> notice = LateVoidNotice(league.toTell);
  if (notice.empty()) return;
  ClearScreen();
  ShowNotice(notice);
  PressEnter();
  // Taken only after the pause, so the round is not locked while the caller reads.
  RoundLockHeld held;
  RoundChange change;
  FileChanges staged;
  StageVoidTicketsTold(change, staged, name);
  if (!change.steps.empty()) CommitRoundChange(change, staged);
}
