#include "raffle/save.h"

#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "raffle/bad_files.h"
#include "raffle/notice_screen.h"
#include "raffle/round_save.h"
#include "raffle/screens.h"
#include "raffle/void_notice.h"

namespace {

// A hang-up or SIGTERM that arrives during the save is acted on once the save is done.
struct HangupHold {
  HangupHold() { HoldHangups(true); }
  ~HangupHold() { HoldHangups(false); }
};

}  // namespace

void SaveAndLeave(RaffleGame& game) {
  ClearScreen();
  SaveOutcome outcome;
  try {
    HangupHold hold;
    outcome = SaveVisit(game, DateText(Now()));
  } catch (const DataFileError& e) {
    EndVisitOnFailedSave(e);
  }
  std::vector<NoticeLine> notice = VoidTicketNotice(outcome);
  if (!notice.empty()) {
    ShowNotice(notice);
    PressEnter();
  }
  ShowGoodbye();
}
