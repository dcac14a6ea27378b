#include "raffle/entry_checks.h"

#include <string>

#include "lintel/door_exit.h"
#include "lintel/door_state.h"
#include "lintel/prompts.h"
#include "lintel/text_output.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "raffle/entry_rules.h"

namespace {

void Message(const std::string& text, int fg, int blink, int row) {
  PrintText(text, fg, 0, blink, 1, row, 1, 0, 1, 0, 0);
}

void Clear() {
  int black = 0;
  ClearScreen(black);
}

[[noreturn]] void RefuseWithPause(const std::string& first, const std::string& second) {
  Clear();
  Message(first, 14, 0, 2);
  Message(second, 14, 0, 3);
  PressEnter();
  ExitDoor("N");  // whatever the answer
}

}  // namespace

void CheckEntry(RaffleGame& game) {
  std::string today = DateText(Now());
  switch (DecideEntry(game.config, game.ticketsLeft, game.playerKnown, game.player, today)) {
    case EntryRefusal::kLocked:
      RefuseWithPause("Sorry, the door is locked until the", "SysOp picks the winners!!");
    case EntryRefusal::kSoldOut:
      RefuseWithPause("Sorry, there are no tickets left!!", "Check back when the door is reset!!");
    case EntryRefusal::kNoEntriesLeft:
      Clear();
      Message("Sorry, you have used all your door entries today!", 12, 1, 10);
      Delay(5);
      Clear();
      ExitDoor("Y");
    case EntryRefusal::kNone:
      break;
  }
  game.entryDate = today;
  game.config.ticketsPerPlayer = AllowanceFor(game.config.ticketsPerPlayer, ReadExtraAllowances(), game.player.name);
}
