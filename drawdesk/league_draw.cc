/*
 * Turns a ticket list and a revealed secret into winners that another board can recompute.
 * LeagueListHash fixes the list, LeagueSeed binds that hash to the secret and the boards'
 * contributions, and DrawLeague seeds the shared random source and draws over a scratch file.
 * Because other code uses the same source, it is reseeded on every way out once drawing has begun.
 */
#include "drawdesk/league_draw.h"

#include <algorithm>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "drawdesk/sold_draw.h"
#include "drawdesk/sold_index.h"
#include "league/board_key.h"
#include "league/league_text.h"
#include "league/ticket_code.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

constexpr const char* kScratch = "leaguedraw.tmp";

}  // namespace

std::string LeagueListHash(const std::vector<PacketTicket>& list) {
  std::string text;
  for (const PacketTicket& t : list) text += "ticket " + std::to_string(t.number) + " " + t.board + " " + WordOfText(t.name) + "\n";
  return HashOf(text);
}

std::string LeagueSeed(const std::string& league, int64_t round, const std::string& secret, const std::string& listHash,
                       std::vector<BoardHash> contributions) {
  // Sorted on a copy of its own, so callers may pass the finals in the order they arrived.
  std::sort(contributions.begin(), contributions.end(),
            [](const BoardHash& a, const BoardHash& b) { return a.board < b.board; });
  std::string text = "raffle league draw 1\n" + league + "\n" + std::to_string(round) + "\n" + secret + listHash;
  for (const BoardHash& c : contributions) text += c.board + "\n" + c.hash;
  return HashOf(text);
}

LeagueDrawOutcome DrawLeague(int64_t round, const std::vector<PacketTicket>& list, const std::string& seed) {
  std::string lines;
  lines.reserve(list.size() * 32);
  for (const PacketTicket& t : list)
    lines += TicketLineText(TicketLine{t.board + ":" + t.name, LeagueTicketCode(round, t.number)});
  try {
    // A scratch copy: nothing depends on it surviving a crash, so it is not synced.
    TruncateFile(kScratch);
    AppendToFile(kScratch, lines);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(kScratch, e);
  }
  LeagueDrawOutcome outcome;
  try {
    SoldIndex index = IndexSold(kScratch);
    uint64_t s = 0;
    // Walking down from byte 7 leaves seed[0] lowest: bytes 01 02 and six zeros give 513.
    for (int i = 7; i >= 0; --i) s = s << 8 | static_cast<unsigned char>(seed[i]);
    SeedRandomWith(s);
    SoldOutcome drawn = DrawSoldWinners(index);
    outcome.verdict = drawn.verdict;
    if (drawn.verdict == DrawVerdict::kReady) {
      for (size_t r : {drawn.picks.records.first, drawn.picks.records.second, drawn.picks.records.third}) {
        // Line r of the scratch file was written from list[r], so a picked record leads straight
        // back to its ticket.
        const PacketTicket& t = list.at(r);
        outcome.winners.push_back({t.board, LeagueTicketCode(round, t.number), t.name});
      }
    }
  } catch (...) {
    RemoveFile(kScratch);
    SeedRandom();
    throw;
  }
  RemoveFile(kScratch);
  // Nothing after the draw may follow from its seed.
  SeedRandom();
  return outcome;
}
