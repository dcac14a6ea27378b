/*
 * Lets the sysop edit the raffle settings in a numbered menu. EditRaffleConfig reads them once
 * into a local copy, then shows the copy and changes one item per turn. Items with limits go
 * through AskInRange, which repeats the question until the answer fits; paths and prize texts are
 * taken as typed. Nothing reaches the disk before item 11, where SaveConfig writes the settings
 * and may then set the tickets left.
 */
#include "drawdesk/raffle_config_editor.h"

#include <string>

#include "common/raffle_config.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/tickets_left.h"
#include "drawdesk/answers.h"
#include "drawdesk/desk_console.h"

namespace {

// The printed numbers 8 to 10 must stay in step with EditRaffleConfig, which subtracts 8 to get
// the index.
const char* const kPrizeItems[3] = {" 8.] Prize #1", " 9.] Prize #2", "10.] Prize #3"};
const char* const kPrizePlaces[3] = {"FIRST", "SECOND", "THIRD"};

void ShowConfig(const RaffleConfig& c) {
  DeskClear();
  DeskPrintLine(" 1.] Total Tickets: " + PrintedTicketCount(c.totalTickets));
  DeskPrintLine(" 2.] Tickets per Player: " + PrintedTicketCount(c.ticketsPerPlayer));
  DeskPrintLine(" 3.] PATH/FILENAME for COLOR bulletin: " + c.colorBulletinPath);
  DeskPrintLine(" 4.] PATH/FILENAME for MONO bulletin: " + c.monoBulletinPath);
  DeskPrintLine(" 5.] Date of the Door Locking: " + c.lockDate);
  DeskPrintLine(" 6.] Door Entries per Day per Player: " + PrintedSingle(c.entriesPerDay));
  DeskPrintLine(" 7.] Number of Prize Winners: " + PrintedSingle(c.prizeCount));
  // All three prizes are shown whatever the number of winners is, since lowering that number does
  // not clear their texts.
  for (int p = 0; p < 3; ++p) {
    DeskPrintLine(kPrizeItems[p]);
    for (const std::string& line : c.prizeLines[p]) DeskPrintLine("    " + line);
  }
  DeskPrintLine("11.] Quit and Save");
  DeskPrintLine("12.] Quit and NO Save");
  DeskPrintLine();
}

// Asks with `ask` until `range` takes the answer; a refused answer is told what the value
// may be ("The number of prizes must be 1, 2 or 3.") and asked again.
template <typename Ask, typename Range>
auto AskInRange(const std::string& prompt, const std::string& what, Ask ask, Range range) {
  // Only an accepted value leaves this loop, so an item opened by mistake still needs a valid
  // answer.
  for (;;) {
    auto value = ask(prompt);
    // `range` returns an empty string to accept, else the end of a sentence without leading blank
    // or full stop, as both are added below.
    std::string refused = range(value);
    if (refused.empty()) return value;
    DeskPrintLine(what + " " + refused + ".");
  }
}

// Replaces all three lines in turn, so changing one means typing the others again. `p` must be 0
// to 2.
void AskPrize(RaffleConfig& c, int p) {
  DeskPrintLine(std::string("Enter the ") + kPrizePlaces[p] + " PLACE PRIZE (you have three lines).");
  for (int line = 0; line < 3; ++line)
    c.prizeLines[p][line] = AskText(std::to_string(line + 1) + ": ");
}

void SaveConfig(const RaffleConfig& c) {
  // The settings are saved before the question is asked, so answering N keeps them and leaves only
  // the tickets left as they were.
  WriteRaffleConfig(c);
  DeskClear();
  DeskPrintLine("Reset to number of tickets left to the total number of tickets");
  DeskPrintLine("you have selected?");
  DeskPrintLine();
  DeskPrintLine("Answer 'Y' if this is the first time you are setting up the door,");
  DeskPrintLine("or 'Y' if you are resetting the door from picking winners. If you");
  DeskPrintLine("are simply browsing, and a game is currently in session, then ");
  DeskPrintLine("select 'N'.");
  DeskPrintLine();
  if (IsYes(AskText("Selection (Y or N)--> "))) {
    // Under the round's lock, so a door saving at this moment does not write over it, and
    // as a commit of the round, so that a kill leaves no staged file behind.
    RoundLockHeld held;
    RoundChange change;
    FileChanges staged;
    // Only the tickets-left file is staged; players, sold tickets and winners stay.
    // ResetRoundFiles sets this count to 0, so a Y here after a reset gives the new round its
    // tickets.
    StageRoundReplace(change, staged, kTicketsLeftFile, TicketsLeftText(c.totalTickets));
    CommitRoundChange(change, staged);
  }
}

}  // namespace

void EditRaffleConfig() {
  RaffleConfig c = ReadRaffleConfig();
  for (;;) {
    ShowConfig(c);
    // The answer is a double compared exactly: 1.5 or 13 matches no item, and the menu is simply
    // shown again.
    double item = AskNumber("What number item to change ---> ");
    if (item == 1) {
      c.totalTickets = AskInRange("Enter the total number of tickets available: ", "The tickets in the round",
                                  AskTicketCount, TotalTicketsRange);
    } else if (item == 2) {
      c.ticketsPerPlayer = AskInRange("Total tickets any one person may have during this round: ",
                                      "The tickets per caller", AskTicketCount, TicketsPerPlayerRange);
    } else if (item == 3) {
      c.colorBulletinPath = AskText("PATH/FILENAME for COLOR bulletin: ");
    } else if (item == 4) {
      c.monoBulletinPath = AskText("PATH/FILENAME for MONO bulletin: ");
    } else if (item == 5) {
      c.lockDate = AskInRange("Enter the date the door will lock (MM-DD-YYYY): ", "The lock date", AskText,
                              [](const std::string& date) { return LockDateRange(date); });
    } else if (item == 6) {
      c.entriesPerDay = AskInRange("How many times may somebody enter the door per day: ", "The entries per day",
                                   AskSingle, EntriesPerDayRange);
    } else if (item == 7) {
      c.prizeCount = AskInRange("How many prizes are you giving away? (1, 2, or 3): ", "The number of prizes",
                                AskSingle, PrizeCountRange);
    } else if (item >= 8 && item <= 10 && item == static_cast<int>(item)) {
      // The range test comes first, so the cast to int cannot overflow, and comparing with the
      // cast value refuses fractions: 8.5 becomes 8, which differs. Items 8, 9 and 10 give prizes
      // 0, 1 and 2.
      AskPrize(c, static_cast<int>(item) - 8);
    } else if (item == 11) {
      SaveConfig(c);
      return;
    } else if (item == 12) {
      // Dropping the local copy is all it takes to cancel, as no edit has been written.
      return;
    }
  }
}
