#include "drawdesk/round_state.h"

#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/text.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "drawdesk/sold_index.h"

RoundState ReadRoundState(const std::string& today) {
  RaffleConfig config = ReadRaffleConfig();
  RoundState state;
  state.totalTickets = config.totalTickets;
  state.lockDate = Trim(config.lockDate);
  state.locked = RoundLocked(config, today);
  state.ticketsLeft = ReadTicketsLeft();
  // Checked and counted as the draw reads it: in parts side by side on a large file.
  state.ticketsSold = CountSold(kSoldFile);
  state.players = PlayerRecordCount();
  state.winners = ReadWinners();
  return state;
}
