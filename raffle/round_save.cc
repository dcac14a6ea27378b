#include "raffle/round_save.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/data_file.h"
#include "common/round_lock.h"
#include "common/text.h"
#include "common/tickets_left.h"

namespace {

struct RoundLockGuard {
  FileLock lock = LockRound();
  ~RoundLockGuard() { UnlockRound(lock); }
};

int32_t CountedOn(int32_t entries) { return entries < std::numeric_limits<int32_t>::max() ? entries + 1 : entries; }

}  // namespace

void SaveVisit(const RaffleGame& game, std::string_view today) {
  TicketCount taken = WholeTickets(static_cast<int64_t>(game.tickets.size()));
  RoundLockGuard guard;

  TicketCount leftNow = ReadTicketsLeft();
  OpenPlayersFile();
  PlayerRecord stored;
  int64_t number = FindPlayerRecord(game.player.name, stored);

  PlayerRecord record;
  record.name = game.player.name;
  record.lastDate = std::string(today);
  if (number > 0) {
    record.ticketsHeld = stored.ticketsHeld + taken;
    record.entriesToday = Trim(stored.lastDate) == game.entryDate ? CountedOn(stored.entriesToday) : 1;
  } else {
    number = PlayerRecordCount() + 1;
    record.ticketsHeld = taken;
    record.entriesToday = 1;
  }

  // The two replaced files are written aside and the tickets appended (all or nothing)
  // before either replacement takes effect: a full disk or a read-only folder leaves the
  // round as it was.
  FileChanges changes;
  StagePlayerRecord(changes, number, record);
  StageReplaceDataFile(changes, kTicketsLeftFile, TicketsLeftText(std::min(leftNow, game.config.totalTickets) - taken));
  if (!game.tickets.empty()) AppendTicketLines(kSoldFile, game.tickets);
  CommitDataFileChanges(changes);
}
