#include "raffle/tickets.h"

#include "league/league_door.h"
#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "raffle/screen_layout.h"
#include "raffle/screens.h"
#include "raffle/ticket_issue.h"

namespace {

// A refusal at the ticket's place on the menu, for four seconds.
void Refuse(const std::string& text, bool blink) {
  PrintText(text, {.fg = kYellow, .blink = blink, .bell = true, .row = kTicketMessageRow, .col = kTicketMessageCol});
  Delay(4);
  ClearToEol({.row = kTicketMessageRow, .col = kTicketMessageCol});
}

// The round's last ticket is sold: the words of the entry check.
const char* const kNoTicketsLeft = "Sorry, there are no tickets left!!";

}  // namespace

void TakeTicket(RaffleGame& game) {
  if (AllowanceUsed(game)) return Refuse("No Tries Left!!", true);
  std::string code;
  if (game.league) {
    // The number comes from this board's blocks as they stand now, whatever other nodes
    // took since the visit began; its code is the league's for that number.
    LeagueTake take = TakeLeagueTicket(UtcSeconds());
    if (take.sale == LeagueSale::kBlocksUsed) return Refuse(kNoTicketsLeft, false);
    if (take.sale != LeagueSale::kOpen) return Refuse("Sorry, the league round has closed!!", false);
    code = take.code;
    game.league->rounds.push_back(take.round);
  } else {
    if (RoundSoldOut(game)) return Refuse(kNoTicketsLeft, false);
    code = DrawTicketCode();
  }
  IssueTicket(game, code);
  PrintText("You Get TICKET# ^" + code + "^", {.fg = kBrightWhite,
                                                .bell = true,
                                                .row = kTicketMessageRow,
                                                .col = kTicketMessageCol,
                                                .colorCodes = true});
  PressEnter();
  ClearToEol({.row = kTicketMessageRow, .col = kTicketMessageCol});
  for (int row : {kTicketsLeftRow, kStillToTakeRow}) ShowMenuValue(game, row);
  if (game.league) ShowLeagueMenuLines(game);
}
