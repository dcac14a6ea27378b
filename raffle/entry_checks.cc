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

// Centred on `row` with a bell.
void Message(const std::string& text, int row, TextOptions options) {
  options.bell = true;
  options.row = row;
  options.col = 1;
  options.center = true;
  PrintText(text, options);
}

[[noreturn]] void RefuseWithPause(const std::string& first, const std::string& second) {
  ClearScreen();
  Message(first, 2, {.fg = kYellow});
  Message(second, 3, {.fg = kYellow});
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
      ClearScreen();
      Message("Sorry, you have used all your door entries today!", 10, {.fg = kBrightRed, .blink = true});
      Delay(5);
      ClearScreen();
      ExitDoor("Y");
    case EntryRefusal::kNone:
      break;
  }
  game.entryDate = today;
  game.config.ticketsPerPlayer = AllowanceFor(game.config.ticketsPerPlayer, ReadExtraAllowances(), game.player.name);
}
