#include "raffle/tickets.h"

#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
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

}  // namespace

void TakeTicket(RaffleGame& game) {
  if (AllowanceUsed(game)) return Refuse("No Tries Left!!", true);
  // The round's last ticket is sold: the words of the entry check.
  if (RoundSoldOut(game)) return Refuse("Sorry, there are no tickets left!!", false);
  std::string code = DrawTicketCode();
  IssueTicket(game, code);
  PrintText("You Get TICKET# ^" + code + "^", {.fg = kBrightWhite,
                                                .bell = true,
                                                .row = kTicketMessageRow,
                                                .col = kTicketMessageCol,
                                                .colorCodes = true});
  PressEnter();
  ClearToEol({.row = kTicketMessageRow, .col = kTicketMessageCol});
  for (int row : {kTicketsLeftRow, kStillToTakeRow}) ShowMenuValue(game, row);
}
