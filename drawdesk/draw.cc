#include "drawdesk/draw.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/line_end_check.h"
#include "common/players_file.h"
#include "common/raffle_log.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/text.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "drawdesk/answers.h"
#include "drawdesk/bulletins.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/sold_draw.h"
#include "drawdesk/standings.h"
#include "league/league_config.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "term/pc_colors.h"

namespace {

const char* const kCounting = "Counting total number of tickets: ";
const char* const kPlaces[3] = {"First Prize Winner is ", "Second Prize Winner is ", "Third Prize Winner is "};

WinnerNames NamesOf(const Winners& w) { return {w[0].name, w[1].name, w[2].name}; }

// A bulletin goes wherever the sysop said; the failure tells which bulletin, the path and
// why (a missing folder is not "a missing file").
void StageBulletin(RoundChange& change, FileChanges& staged, const char* which, const std::string& path,
                   const std::string& bytes) {
  if (Trim(path).empty()) throw PlatformError{0, "", std::string(which) + ": sysop.cfg names no file for it"};
  try {
    StageReplaceOnCommit(change, staged, path, bytes);
  } catch (PlatformError& e) {
    e.message = std::string(which) + " " + e.message;
    throw;
  }
}

bool Confirmed() {
  for (;;) {
    DeskClear();
    DeskColor(kBrightWhite, kBlack);
    std::string answer = AskText("Are you sure you wish to pick the winners now <Y or N>? ");
    if (IsNo(answer)) return false;
    if (IsYes(answer)) return true;
  }
}

void Refuse(const std::string& why) {
  DeskAt(4, 4);
  DeskColor(kBrightRed, kBlack);
  DeskPrintLine(why);
  DeskColor(kGrey, kBlack);
  DeskAt(6, 4);
  AskText("[ENTER]");
}

}  // namespace

std::string RefusalText(DrawVerdict verdict) {
  switch (verdict) {
    case DrawVerdict::kReady:
      return "";
    case DrawVerdict::kFewNames:
      return "No draw: sold.dat holds tickets of fewer than three different callers.";
    case DrawVerdict::kFewCodes:
      return "No draw: sold.dat holds fewer than three different ticket codes.";
    case DrawVerdict::kNoTriple:
      return "No draw: no three tickets in sold.dat have three different callers and three "
             "different ticket codes.";
    case DrawVerdict::kTooMany:
      return "No draw: sold.dat holds more tickets than a draw can take.";
  }
  return "";
}

std::string LeagueDrawRefusal() {
  if (!InLeague()) return "";
  LeagueConfig league = ReadLeagueConfig(kLeagueConfigFile);
  if (league.hub)
    return "No draw: this board is the hub of league " + league.league +
           "; draw the league's round with: drawdesk league draw";
  return "No draw: this board plays in league " + league.league + "; its hub " + league.hubBoard +
         " draws the rounds.";
}

Winners ReadTempWinners(const std::string& file) {
  std::vector<TicketLine> lines = ReadTicketLinesStrict(file);
  if (lines.size() < 3)
    throw DataFileError(file, 0, "holds " + std::to_string(lines.size()) + " of the three winners");
  return {lines[0], lines[1], lines[2]};
}

bool RecordWinners(const RaffleConfig& config, const std::string& date, int64_t soldSizeDrawn) {
  DeskClear();
  DeskColor(kGrey, kBlack);
  DeskPrintLine("Updating winners files....");
  RoundLockHeld held;
  if (FileSize(kSoldFile) != soldSizeDrawn) {
    // A caller saved tickets after the draw read sold.dat: emptying it now would take
    // tickets that never had their chance.
    DeskColor(kBrightRed, kBlack);
    DeskPrintLine("sold.dat has changed since the winners were drawn (a caller has bought tickets).");
    DeskPrintLine("Nothing was recorded: draw the winners again.");
    DeskColor(kGrey, kBlack);
    return false;
  }
  RecordDrawnWinners(config, ReadTempWinners(), date);
  return true;
}

void StageDrawnWinners(RoundChange& change, FileChanges& staged, const RaffleConfig& config, const Winners& winners,
                       const std::string& date, const LeagueResult* league) {
  WinnerNames names = NamesOf(winners);
  // A league's result names every winner with the board the ticket was sold on.
  const std::string log = league ? LeagueDrawLogBlock(*league, date) : DrawLogBlock(names, config.prizeCount, date);
  const std::string colour =
      league ? LeagueColorBulletin(*league, config.prizeCount, date) : ColorBulletin(names, config.prizeCount, date);
  const std::string mono =
      league ? LeagueMonoBulletin(*league, config.prizeCount, date) : MonoBulletin(names, config.prizeCount, date);
  // Every new content is written aside and every file to empty checked first, then one
  // commit: a bad path, a full disk or a read-only folder stops the draw with the round
  // as it was, and a kill leaves it all old or all new. The log block is the commit's
  // one write (the log may be full); players.dat is replaced by an empty file, so that a
  // save under way sees that its round's file is gone.
  change.steps.insert(change.steps.begin(),
      WriteStep(kRaffleLogFile, std::max<int64_t>(0, DataFileSize(kRaffleLogFile)), LogLineEndToAdd(kRaffleLogFile) + log, true));
  StageBulletin(change, staged, "colour bulletin", config.colorBulletinPath, colour);
  StageBulletin(change, staged, "plain bulletin", config.monoBulletinPath, mono);
  StageRoundReplace(change, staged, kWinnersFile, WinnersText(winners));
  StageRoundEmpty(change, kTempWinnersFile);
  DeskPrintLine("Resetting sold ticket file....");
  StageRoundEmpty(change, kSoldFile);
  DeskPrintLine("Writing bulletins....");
  StageRoundReplace(change, staged, kTicketsLeftFile, TicketsLeftText(config.totalTickets));
  StageRoundReplace(change, staged, kPlayersFile, "");
  DeskPrintLine("Appending the LOG file....");
  DeskPrintLine("Erasing the PLAYERS.DAT file....");
  // A league's page is the exchange's to stage, with the league's state.
  if (!league) StagePageAfterChange(change, staged, config, config.totalTickets, winners);
}

void RecordDrawnWinners(const RaffleConfig& config, const Winners& winners, const std::string& date) {
  RoundChange change;
  FileChanges staged;
  StageDrawnWinners(change, staged, config, winners, date);
  CommitRoundChange(change, staged);
}

void FindWinners() {
  if (std::string league = LeagueDrawRefusal(); !league.empty()) {
    DeskClear();
    return Refuse(league);
  }
  if (!Confirmed()) return;
  RaffleConfig config = ReadRaffleConfig();

  DeskClear();
  DeskColor(kBrightGreen, kBlack);
  if (DeskOnTerminal()) {
    DeskAt(2, 4);
    DeskPrintLine(kCounting);
    DeskShow();
  }
  // Read without the lock: the recording takes it, and refuses when sold.dat is no longer
  // what was drawn from (a caller's save, or a change left half made and finished there).
  const SoldIndex sold = IndexSold(kSoldFile);
  DeskAt(2, 4);
  DeskPrintLine(kCounting + PrintedNumber(sold.tickets));
  DeskShow();

  const SoldOutcome outcome = DrawSoldWinners(sold);
  if (outcome.verdict != DrawVerdict::kReady) {
    Refuse(RefusalText(outcome.verdict));
    return;
  }
  DeskAt(3, 4);
  DeskColor(kYellow, kBlack);
  DeskPrintLine("Finding the winners!");
  DeskShow();

  ReplaceDataFile(kTempWinnersFile, WinnersText(outcome.picks.winners));
  const int64_t soldSize = sold.length;  // what was drawn from: a line added since is caught
  Winners winners = ReadTempWinners();

  DeskColor(kBrightRed, kBlack);
  for (int place = 0; place < 3; ++place) {
    DeskAt(5 + place, 4);
    DeskPrintLine(kPlaces[place] + winners[place].name + " ticket #" + winners[place].code);
  }
  DeskColor(kGrey, kBlack);
  DeskAt(10, 4);
  if (!IsYes(AskText("Update records and reset door (Y or N): "))) return;

  if (!RecordWinners(config, DateText(Now()), soldSize)) {
    AskText("[ENTER]");
    return;
  }
  DeskPrintLine();
  DeskPrintLine("Prize winners have been picked, and bulletins have been written.");
  DeskPrintLine("Now you should reset your SYSOP.CFG for the next round!!");
  AskText("[ENTER]");
}
