#include "raffle/entry_checks.h"

#include <string>

#include "lintel/lifecycle/door_exit.h"
#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "raffle/entry_rules.h"

namespace {

// Centred on its row, with a bell.
void Message(const std::string& text, TextOptions options) {
  options.bell = true;
  options.col = 1;
  options.center = true;
  PrintText(text, options);
}

[[noreturn]] void RefuseWithPause(const std::string& first, const std::string& second) {
  ClearScreen();
  Message(first, {.fg = kYellow, .row = 2});
  Message(second, {.fg = kYellow, .row = 3});
  PressEnter();
  ExitDoor(Goodbye::kSilent);  // whatever the answer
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
      Message("Sorry, you have used all your door entries today!", {.fg = kBrightRed, .blink = true, .row = 10});
      Delay(5);
      ClearScreen();
      ExitDoor(Goodbye::kFarewell);
    case EntryRefusal::kNone:
      break;
  }
  game.entryDate = today;
  game.config.ticketsPerPlayer = AllowanceFor(game.config.ticketsPerPlayer, ReadExtraAllowances(), game.player.name);
}
