// The league simulator's generated sales: a board's callers buying tickets as the door's
// G and Q do, without the screens. league_seller NAME COUNT [NAME COUNT ...] in the door
// directory: each caller takes COUNT tickets from the board's blocks (one commit each, as
// G does), then saves them into sold.dat under the round's lock (as Q does) while the
// board's sales are open. Prints "sold N" and "void N" (taken but not saved) per caller.
// league_seller --sign KEYFILE: standard input signed with that board key (the
// simulator's forger), the packet on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <iostream>
#include <iterator>

#include "common/data_file.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/ticket_lines.h"
#include "league/board_key.h"
#include "league/league_door.h"
#include "league/league_text.h"
#include "league/league_state.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--sign") {
      std::string body((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
      std::cout << body << "signature " << HexOf(Sign(ReadBoardKey(argv[2]), body)) << "\n";
      return 0;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
      std::string name = argv[i];
      int count = std::atoi(argv[i + 1]);
      std::vector<TicketLine> taken;
      int64_t round = 0;
      for (int k = 0; k < count; ++k) {
        LeagueTake t = TakeLeagueTicket(UtcSeconds());
        if (t.sale != LeagueSale::kOpen) break;
        round = t.round;
        taken.push_back({name, t.code});
      }
      size_t sold = 0;
      if (!taken.empty()) {
        RoundLockHeld held;
        if (LeagueSaveOpen(ReadLeagueState(), round)) {
          std::string block;
          for (const TicketLine& t : taken) block += TicketLineText(t);
          RoundChange change;
          change.steps.push_back(WriteStep(kSoldFile, std::max<int64_t>(0, DataFileSize(kSoldFile)), block, true));
          FileChanges staged;
          CommitRoundChange(change, staged);
          sold = taken.size();
        }
      }
      std::printf("%s sold %zu void %zu\n", name.c_str(), sold, taken.size() - sold);
    }
  } catch (const DataFileError& e) {
    std::fprintf(stderr, "league_seller: %s\n", e.what());
    return 1;
  }
  return 0;
}
