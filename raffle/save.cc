#include "raffle/save.h"

#include "lintel/text_output.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "raffle/bad_files.h"
#include "raffle/round_save.h"
#include "raffle/screens.h"

namespace {

// A hang-up or SIGTERM that arrives during the save is acted on once the save is done.
struct HangupHold {
  HangupHold() { HoldHangups(true); }
  ~HangupHold() { HoldHangups(false); }
};

}  // namespace

void SaveAndLeave(RaffleGame& game) {
  ClearScreen();
  try {
    HangupHold hold;
    SaveVisit(game, DateText(Now()));
  } catch (const DataFileError& e) {
    EndVisitOnFailedSave(e);
  }
  ShowGoodbye();
}
