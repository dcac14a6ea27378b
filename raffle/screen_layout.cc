/*
 * Turns the round's settings and counts into what a visit displays: the names of the screen files
 * and the texts laid over them. The functions only compute and return; the drawing is done by
 * their callers. PrizeScreenCount decides both which prize screens are checked for and which are
 * opened later, so the two agree.
 */
#include "raffle/screen_layout.h"

std::string ScreenFile(const std::string& screen, bool colorOn) { return screen + (colorOn ? ".ans" : ".asc"); }

int PrizeScreenCount(const RaffleConfig& config) {
  for (int n = 1; n <= 3; ++n)
    if (config.prizeCount == static_cast<float>(n)) return n;
  return 0;
}

std::vector<std::string> VisitScreenFiles(const RaffleConfig& config) {
  std::vector<std::string> screens = {"main", "main1", "goodbye"};
  // A count of 0 skips this block. With 2 prizes the list gains prize2 and prize-2, which makes 5
  // screens, 10 files, and 11 with help.asc.
  if (int n = PrizeScreenCount(config)) {
    screens.push_back("prize" + std::to_string(n));
    screens.push_back("prize-" + std::to_string(n));
  }
  std::vector<std::string> files;
  for (const std::string& s : screens) {
    files.push_back(ScreenFile(s, true));
    files.push_back(ScreenFile(s, false));
  }
  files.push_back("help.asc");
  return files;
}

std::string WinnerLineText(const TicketLine& winner) {
  return "Winner was: " + winner.name + " with ticket # " + winner.code;
}

std::string MenuValueText(const RaffleGame& game, int row) {
  switch (row) {
    case kTicketsLeftRow:
      return TicketCountText(game.ticketsLeft);
    case kTotalTicketsRow:
      return TicketCountText(game.config.totalTickets);
    case kAllowanceRow:
      return TicketCountText(game.config.ticketsPerPlayer);
    case kLockDateRow:
      return game.config.lockDate;
    default:
      // Row 6 lands here, with any row not named above: an allowance of 5 tickets with 2 held
      // leaves 3.
      return TicketCountText(game.config.ticketsPerPlayer - game.player.ticketsHeld);
  }
}

std::string MenuFieldText(const std::string& value) {
  std::string field = value.substr(0, kMenuValueWidth);
  field.resize(kMenuValueWidth, ' ');
  return field;
}
