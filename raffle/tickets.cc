#include "raffle/tickets.h"

#include "lintel/prompts.h"
#include "lintel/text_output.h"
#include "platform/serial.h"
#include "raffle/screen_layout.h"
#include "raffle/screens.h"
#include "raffle/ticket_issue.h"

void TakeTicket(RaffleGame& game) {
  if (AllowanceUsed(game)) {
    PrintText("No Tries Left!!",
              {.fg = kYellow, .blink = true, .bell = true, .row = kTicketMessageRow, .col = kTicketMessageCol});
    Delay(4);
    ClearToEol({.row = kTicketMessageRow, .col = kTicketMessageCol});
    return;
  }
  std::string code = DrawTicketCode();
  IssueTicket(game, code);
  PrintText("You Get TICKET# ^" + code + "^", {.fg = kBrightWhite,
                                                .bell = true,
                                                .row = kTicketMessageRow,
                                                .col = kTicketMessageCol,
                                                .colorCodes = true});
  PressEnter();
  ClearToEol({.row = kTicketMessageRow, .col = kTicketMessageCol});
  for (int row : {kTicketsLeftRow, kStillToTakeRow}) {
    ClearToEol({.row = row, .col = kMenuValueCol});
    ShowMenuValue(game, row);
  }
}
