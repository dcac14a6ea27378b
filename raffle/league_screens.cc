/*
 * Builds the league's texts for the caller as lists of coloured, placed lines and prints nothing
 * itself. The functions work from a LeagueVisit filled beforehand, in which an empty string means
 * there is nothing to tell, so an empty list is a normal answer. Most texts pass through Line,
 * which keeps them to one row.
 */
#include "raffle/league_screens.h"

#include "common/board_name.h"
#include "raffle/void_notice.h"
#include "term/pc_colors.h"

namespace {

// A centred line stays on its row: at most 78 columns.
constexpr size_t kLineWidth = 78;

NoticeLine Line(std::string text, int fg, int row) {
  // Longer text loses its end, so what matters most should stand first.
  if (text.size() > kLineWidth) text.resize(kLineWidth);
  return {std::move(text), fg, row};
}

}  // namespace

std::string LeagueWinnerLineText(const LeagueWinner& place) {
  return "Winner was: " + NameWithBoard(place.name, place.board) + " with ticket # " + place.code;
}

// The count comes from `leagueLeft`, not from the field of that name in `league`, which does not
// follow this visit's sales.
std::vector<NoticeLine> LeagueMenuLines(const LeagueVisit& league, TicketCount leagueLeft) {
  std::vector<NoticeLine> lines;
  if (!league.round.empty()) {
    std::string asOf = league.leagueLeftAsOf.empty() ? "" : " (as of " + league.leagueLeftAsOf + ")";
    lines.push_back(Line("League round " + league.round + ": " + TicketCountText(leagueLeft) +
                             " tickets left league-wide" + asOf,
                         kCyan, kLeagueMenuRow));
  }
  return lines;
}

std::vector<NoticeLine> LeagueWinnerLines(const LeagueVisit& league, int places) {
  std::vector<NoticeLine> lines;
  if (league.drawnRound.empty()) return lines;
  lines.push_back(Line("League round " + league.drawnRound, kCyan, kLeagueRoundRow));
  // The bound of 3 is the size of `drawn`, whatever `places` says; k = 0, 1, 2 gives rows 8, 14,
  // 20.
  for (int k = 0; k < places && k < 3; ++k)
    lines.push_back(Line(LeagueWinnerLineText(league.drawn[k]), kGrey, 8 + 6 * k));
  return lines;
}

std::vector<NoticeLine> LeagueRefusalLines(LeagueSale sale, const LeagueVisit& league) {
  std::vector<NoticeLine> lines;
  switch (sale) {
    case LeagueSale::kOpen:
      return lines;
    case LeagueSale::kNoRound:
      lines = {Line("Sorry, no league round is open!!", kYellow, 2),
               Line("Check back when the hub opens the next one!!", kYellow, 3)};
      break;
    case LeagueSale::kClosed:
      lines = {Line("Sorry, the league round has closed until the", kYellow, 2),
               Line("hub picks the winners!!", kYellow, 3)};
      break;
    case LeagueSale::kBlocksUsed:
      // The words of a board's own sold-out round, then why more may come.
      lines = {Line("Sorry, there are no tickets left!!", kYellow, 2),
               Line(league.leagueLeft > 0 ? "Check back when the league sends this board more!!"
                                          : "Check back when the next league round opens!!",
                    kYellow, 3)};
      break;
  }
  // Added to any of the refusals above, since kOpen has already returned.
  if (!league.overdueRound.empty())
    lines.push_back(Line("League round " + league.overdueRound + ": the hub's draw is OVERDUE since " + league.overdueSince,
                         kBrightRed, 5));
  return lines;
}

std::vector<NoticeLine> LateVoidNotice(const std::vector<TicketLine>& tickets) {
  return VoidNoticeLines({{"This board's sales reached the league's draw too late for:", tickets}}, false);
}
