/*
 * Shows the menu, runs the chosen function to its end and shows the menu again, until 5 is
 * answered. File errors and the end of input are not caught here, so they leave the loop as
 * exceptions.
 */
#include "drawdesk/menu.h"

#include "drawdesk/desk_console.h"
#include "drawdesk/door_config_editor.h"
#include "drawdesk/draw.h"
#include "drawdesk/raffle_config_editor.h"
#include "drawdesk/reset.h"
#include "term/pc_colors.h"

namespace {

// Leaves `color` set afterwards, so the caller picks its own colour for what follows.
void MenuItem(const std::string& number, const std::string& text, int color) {
  DeskColor(kGrey, kBlack);
  DeskPrint(number);
  DeskColor(color, kBlack);
  DeskPrintLine(text);
}

}  // namespace

void RunMainMenu() {
  for (;;) {
    DeskColor(kBrightWhite, kBlack);
    DeskClear();
    DeskPrintLine("MAIN MENU:");
    DeskPrintLine();
    MenuItem("1.] ", "Find the winners!!!", kBrightRed);
    MenuItem("2.] ", "Setup your SYSOP.CFG file.", kBrightRed);
    MenuItem("3.] ", "Setup your RAFFLE.CFG file.", kBrightRed);
    MenuItem("4.] ", "RESET Raffle from Scratch!", kBrightRed);
    MenuItem("5.] ", "QUIT.", kBrightCyan);
    DeskColor(kGrey, kBlack);
    DeskPrintLine();
    DeskColor(kBrightWhite, kBlack);
    // A number matching no item, such as 7 or 1.5, falls through all the tests and redraws the
    // menu.
    double choice = AskNumber("Enter your selection---> ");
    if (choice == 1) {
      FindWinners();
    } else if (choice == 2) {
      EditRaffleConfig();
    } else if (choice == 3) {
      EditDoorConfig();
    } else if (choice == 4) {
      ResetRaffle();
    } else if (choice == 5) {
      DeskColor(kGrey, kBlack);
      return;
    }
  }
}
