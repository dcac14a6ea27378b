#include "raffle/tickets.h"

#include "lintel/door_exit.h"
#include "lintel/door_state.h"
#include "lintel/prompts.h"
#include "lintel/text_output.h"
#include "platform/serial.h"
#include "raffle/screen_layout.h"
#include "raffle/screens.h"
#include "raffle/ticket_issue.h"

void TakeTicket(RaffleGame& game) {
  if (AllowanceUsed(game)) {
    PrintText("No Tries Left!!", 14, 0, 1, 1, kTicketMessageRow, kTicketMessageCol, 0, 0, 0, 0);
    Delay(4);
    ClearToEol(kTicketMessageRow, kTicketMessageCol, 0);
    return;
  }
  std::string code = DrawTicketCode();
  IssueTicket(game, code);
  PrintText("You Get TICKET# ^" + code + "^", 15, 0, 0, 1, kTicketMessageRow, kTicketMessageCol, 0, 0, 0, 1);
  PressEnter();
  if (gDoor.InputText == "-1") ExitDoor("N");
  ClearToEol(kTicketMessageRow, kTicketMessageCol, 0);
  for (int row : {kTicketsLeftRow, kStillToTakeRow}) {
    ClearToEol(row, kMenuValueCol, 0);
    ShowMenuValue(game, row);
  }
}
