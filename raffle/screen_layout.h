// Where the screens come from and what the door writes over them.
#pragma once

#include <string>
#include <vector>

#include "common/ticket_lines.h"
#include "raffle/game.h"

// The main menu's values at column 57 of rows 2-6, and the ticket messages. Each value fills
// its field up to the frame's right border at column 79, so that a shorter value written over
// a longer one leaves nothing behind and the border is never erased.
constexpr int kMenuValueCol = 57;
constexpr int kMenuValueWidth = 22;
constexpr int kTicketsLeftRow = 2;
constexpr int kTotalTicketsRow = 3;
constexpr int kAllowanceRow = 4;
constexpr int kLockDateRow = 5;
constexpr int kStillToTakeRow = 6;
constexpr int kTicketMessageRow = 20;
constexpr int kTicketMessageCol = 46;

// "main" -> "main.ans" with colour on, "main.asc" without.
std::string ScreenFile(const std::string& screen, bool colorOn);
// The number of prizes when it is exactly 1, 2 or 3; otherwise 0 (L and V show nothing).
int PrizeScreenCount(const RaffleConfig& config);
// Every display file a visit under `config` may show, both versions of each screen (the
// prize screens of its number of prizes only) and help.asc.
std::vector<std::string> VisitScreenFiles(const RaffleConfig& config);

// "Winner was: " + name + " with ticket # " + code.
std::string WinnerLineText(const TicketLine& winner);
// The main menu's value of `row` (2-6): tickets left, total, allowance as number texts,
// the lock date as read, and the tickets the caller may still take.
std::string MenuValueText(const RaffleGame& game, int row);
// `value` as written into its field: padded with blanks to kMenuValueWidth, or cut there.
std::string MenuFieldText(const std::string& value);
