#include "drawdesk/menu.h"

#include "drawdesk/desk_console.h"
#include "drawdesk/door_config_editor.h"
#include "drawdesk/draw.h"
#include "drawdesk/raffle_config_editor.h"
#include "drawdesk/reset.h"

namespace {

void MenuItem(const std::string& number, const std::string& text, int color) {
  DeskColor(7, 0);
  DeskPrint(number);
  DeskColor(color, 0);
  DeskPrintLine(text);
}

}  // namespace

void RunMainMenu() {
  for (;;) {
    DeskColor(15, 0);
    DeskClear();
    DeskPrintLine("MAIN MENU:");
    DeskPrintLine();
    MenuItem("1.] ", "Find the winners!!!", 12);
    MenuItem("2.] ", "Setup your SYSOP.CFG file.", 12);
    MenuItem("3.] ", "Setup your RAFFLE.CFG file.", 12);
    MenuItem("4.] ", "RESET Raffle from Scratch!", 12);
    MenuItem("5.] ", "QUIT.", 11);
    DeskColor(7, 0);
    DeskPrintLine();
    DeskColor(15, 0);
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
      DeskColor(7, 0);
      return;
    }
  }
}
