// drawdesk: the sysop's utility. Run in the door directory, on a terminal or with piped
// input and output. Exit code 0 after QUIT or at the end of input, 1 after a file error.
#include <iostream>

#include "common/data_file.h"
#include "common/raffle_config.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/menu.h"
#include "platform/errors.h"
#include "platform/random.h"

namespace {

int Fail(const std::string& message) {
  DeskStop();
  std::cerr << "drawdesk: " << message << "\n";
  return 1;
}

}  // namespace

int main() {
  SeedRandom();
  DeskStart();
  try {
    DeskPrintLine("Reading SYSOP.CFG file....");
    DeskShow();
    ReadRaffleConfig();
    RunMainMenu();
  } catch (const InputEnded&) {
    // The end of a piped script: leave as QUIT would.
  } catch (const DataFileError& e) {
    return Fail(e.what());
  } catch (const PlatformError& e) {
    return Fail(e.message);
  }
  DeskStop();
  return 0;
}
