/*
 * Runs the league's packet exchange between the hub and its members, and opens, draws and reports
 * a round. The commands that change a round hold its lock, load one Run, work on it in memory and
 * pass it to Finish, which commits the files before it leaves or removes packets. Each link
 * carries a numbered, hash-linked chain per direction: Send adds to it, Resends puts packets out
 * until they are acknowledged, and ReadLink takes incoming ones in turn. The hub keeps the count
 * of sold tickets; members send their sales and repeat the draw before they accept a result.
 */
#include "drawdesk/league_run.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/line_end_check.h"
#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/text.h"
#include "common/ticket_lines.h"
#include "common/winners_file.h"
#include "drawdesk/draw.h"
#include "drawdesk/league_draw.h"
#include "drawdesk/mailer_busy.h"
#include "drawdesk/mailer_ping.h"
#include "drawdesk/standings.h"
#include "league/board_key.h"
#include "league/held_standings.h"
#include "league/league_config.h"
#include "league/league_door.h"
#include "league/league_state.h"
#include "league/league_text.h"
#include "league/link_state.h"
#include "league/packet.h"
#include "league/ticket_code.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr const char* kSentDir = "leaguesent";
constexpr const char* kRefusedDir = "leaguerefused";
constexpr size_t kMaxFilesPerRun = 20000;
const std::string kZeroHash(kHashSize, '\0');

// A file to leave in a link's outbound folder. It is only collected here: Finish writes it after
// the commit, so that no packet goes out for a state that was not saved.
struct Posting {
  std::string dir, name, text;
};

// One run's work: read under the lock, then staged and committed once.
struct Run {
  int64_t now = 0;
  LeagueConfig cfg;
  BoardKey key;
  LeagueState st;
  LinkState ls;
  std::vector<std::pair<std::string, std::string>> store;  // packets made: path, text
  std::vector<Posting> post;
  // Inbound files dealt with. Finish deletes them after the commit; until then a stopped run finds
  // them again.
  std::vector<std::string> consumed;
  std::vector<std::pair<std::string, std::string>> refused;  // file, reason
  std::vector<std::string> log;
  std::string soldAppend;        // the hub: lines for leaguesold.dat
  std::vector<bool> counted;     // the hub: numbers counted, by number
  int64_t countedTotal = 0;
  std::set<std::string> ackDue;  // links to acknowledge
  std::map<std::string, int64_t> ackRound;  // the round an ack is of (a past round's duplicate)
  bool resultApplied = false;
  RoundChange change;
  FileChanges staged;
  int taken = 0, duplicates = 0, held = 0, made = 0;
};

// Resends rebuilds this path from the same three values, and Finish cuts the folder off the front,
// so both depend on its form: peer west, round 4, seq 7 gives leaguesent/west-4-7.pkt.
std::string StorePath(const std::string& peer, int64_t round, int64_t seq) {
  return std::string(kSentDir) + "/" + peer + "-" + std::to_string(round) + "-" + std::to_string(seq) + ".pkt";
}

std::string OutName(const Run& r, const std::string& peer, int64_t round, const std::string& what) {
  return r.cfg.board + "-" + peer + "-" + std::to_string(round) + "-" + what + ".pkt";
}

// The hash of everything before the signature, searched from the end in case the text before it
// holds the same word. It must equal the hash the receiver gets from ParsePacket: an
// acknowledgement returns that one, and ReadLink compares the two.
std::string SignedHash(const std::string& text) { return HashOf(std::string_view(text).substr(0, text.rfind("signature "))); }

void Log(Run& r, const std::string& line) { r.log.push_back(UtcText(r.now) + " " + line); }

// A copy of a packet taken before (binkd delivers a file again once the first is moved away):
// dropped, and said so, for an exchange run by binkd's exec line prints to nobody.
void DropCopy(Run& r, const std::string& file, const Packet& p) {
  ++r.duplicates;
  r.consumed.push_back(file);
  Log(r, "dropped " + file + ": a copy of seq " + std::to_string(p.seq) + " of " + p.from + " (round " +
             std::to_string(p.round) + "), taken before");
}

void Refuse(Run& r, const std::string& file, const std::string& why) {
  r.refused.push_back({file, why});
  Log(r, "refused " + file + ": " + why);
}

const PacketMember* MemberOf(const LinkState& ls, const std::string& board) {
  for (const PacketMember& m : ls.members)
    if (m.board == board) return &m;
  return nullptr;
}

// A packet made for `peer` in this round: the next of its chain, kept until acknowledged.
void Send(Run& r, const std::string& peer, Packet p, int64_t sentTickets = 0) {
  // The caller sets the kind and its fields; the envelope is filled in here. Seqs start at 1 and
  // have no gaps, so seq n sits at out[n - 1], which the acknowledgement checks rely on. prev
  // carries the hash of the packet before, letting the receiver notice a replaced one.
  LinkBook& b = BookOf(r.ls, peer);
  p.league = r.cfg.league;
  p.round = r.ls.round;
  p.from = r.cfg.board;
  p.to = peer;
  p.seq = static_cast<int64_t>(b.out.size()) + 1;
  p.prev = LastOutHash(b);
  std::string text = PacketText(p, r.key);
  // The 0 is posted, meaning never left: Resends finds the packet due at once, so a run that calls
  // Send must call Resends before Finish or the packet waits for the next run. sentTickets is the
  // running total of tickets sent, not this packet's own: packets of 4, 3 and 3 record 4, 7 and
  // 10.
  b.out.push_back({p.seq, SignedHash(text), 0, sentTickets});
  r.store.push_back({StorePath(peer, p.round, p.seq), text});
  ++r.made;
}

int64_t LeagueLeftAtHub(const Run& r) {
  return std::max<int64_t>(0, r.st.total - r.countedTotal);
}

// ---- this board's own sales, read from its sold.dat ----

struct OwnSales {
  std::vector<PacketTicket> tickets;
  int64_t end = 0;  // the byte after the last whole line read
};

// Blocks are half open: 500 to 600 holds 500 and 599 but not 600.
bool InBlocks(const std::vector<TicketBlock>& blocks, int64_t n) {
  for (const TicketBlock& b : blocks)
    if (n >= b.start && n < b.end) return true;
  return false;
}

// Reads sold.dat from byte `from` up to `to`, or to its end when `to` is negative, and keeps the
// tickets that are of this round and from this board's blocks. A missing file, or one no longer
// than `from`, gives no tickets and leaves end at `from`.
OwnSales ReadOwnSales(Run& r, int64_t from, int64_t to = -1) {
  OwnSales s;
  s.end = from;
  int64_t size = DataFileSize(kSoldFile);
  if (size < 0) return s;
  if (to >= 0) size = std::min(size, to);
  if (size <= from) return s;
  std::string chunk;
  try {
    chunk = ReadAt(kSoldFile, from, static_cast<size_t>(size - from));
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(kSoldFile, e);
  }
  // A last line without its line feed is left for a later pass. With from 120, 70 bytes read and
  // the last line feed at index 59, 60 bytes are parsed and end is 180.
  size_t whole = chunk.rfind('\n');
  if (whole == std::string::npos) return s;
  chunk.resize(whole + 1);
  s.end = from + static_cast<int64_t>(chunk.size());
  for (const TicketLine& t : ParseTicketLines(kSoldFile, chunk)) {
    std::optional<int64_t> n = LeagueTicketNumber(r.st.round, t.code);
    if (!n || !InBlocks(r.st.blocks, *n) || t.name.empty() || t.name.size() > 200) {
      if (to < 0) Log(r, "sold.dat holds \"" + t.code + "\" of " + t.name + ", not a league ticket of this board: not sent");
      continue;
    }
    s.tickets.push_back({*n, "", t.name});
  }
  return s;
}

// ---- the hub's count ----

void LoadCounted(Run& r) {
  // One flag per ticket number of the round. The file holds what earlier runs counted, and
  // CountSold needs the flags in place before the first sales packet is read.
  r.counted.assign(static_cast<size_t>(r.st.total), false);
  r.countedTotal = 0;
  if (DataFileSize(kLeagueSoldFile) < 0) return;
  std::string text = ReadDataFile(kLeagueSoldFile);
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos) break;
    auto w = Words(std::string_view(text).substr(at, lf - at));
    // The limit of total - 1 keeps the number within counted, which it indexes below.
    std::optional<int64_t> n = w && w->size() == 3 ? Count((*w)[0], r.st.total - 1) : std::nullopt;
    if (!n) throw DataFileError(kLeagueSoldFile, 0, "a line that is not NUMBER BOARD NAME");
    if (!r.counted[static_cast<size_t>(*n)]) ++r.countedTotal;
    r.counted[static_cast<size_t>(*n)] = true;
    at = lf + 1;
  }
}

std::vector<PacketTicket> ReadLeagueList() {
  std::vector<PacketTicket> list;
  if (DataFileSize(kLeagueSoldFile) < 0) return list;
  for (const std::string& line : SplitLines(ReadDataFile(kLeagueSoldFile))) {
    auto w = Words(line);
    std::optional<int64_t> n = w && w->size() == 3 ? Count((*w)[0]) : std::nullopt;
    std::optional<std::string> name = n ? TextOfWord((*w)[2]) : std::nullopt;
    if (!name) throw DataFileError(kLeagueSoldFile, 0, "a line that is not NUMBER BOARD NAME");
    list.push_back({*n, std::string((*w)[1]), *name});
  }
  // The file is in the order the sales came in; the list's hash and the draw both depend on ticket
  // order, so it is sorted before use.
  std::sort(list.begin(), list.end(), [](const PacketTicket& a, const PacketTicket& b) { return a.number < b.number; });
  return list;
}

// Counts `tickets` of `board` (granted `blocks`): each number once, only from its blocks.
int64_t CountSold(Run& r, const std::string& board, const std::vector<TicketBlock>& blocks,
              const std::vector<PacketTicket>& tickets) {
  int64_t added = 0;
  for (const PacketTicket& t : tickets) {
    // The test against the total also bounds the index into counted. A ticket that fails is
    // skipped alone; the rest of its packet still counts.
    if (t.number >= r.st.total || !InBlocks(blocks, t.number)) {
      Log(r, board + " sold ticket " + std::to_string(t.number) + ", outside its blocks: not counted");
      continue;
    }
    if (r.counted[static_cast<size_t>(t.number)]) {
      Log(r, board + " sold ticket " + std::to_string(t.number) + " again: counted once");
      continue;
    }
    r.counted[static_cast<size_t>(t.number)] = true;
    ++r.countedTotal;
    r.soldAppend += std::to_string(t.number) + " " + board + " " + WordOfText(t.name) + "\n";
    ++added;
  }
  return added;
}

// ---- blocks ----

std::optional<TicketBlock> NextBlock(Run& r) {
  if (r.ls.next >= r.st.total) return std::nullopt;
  // next only moves forward, so no two blocks handed out here share a number. The last one may be
  // short: with 1000 tickets, next at 900 and a block size of 250, it is 900 to 1000, and the next
  // call gives none.
  TicketBlock b{r.ls.next, std::min(r.st.total, r.ls.next + r.cfg.blockSize)};
  r.ls.next = b.end;
  return b;
}

void GrantTo(Run& r, const std::string& board) {
  std::optional<TicketBlock> block = NextBlock(r);
  if (!block) return;
  // The block is noted in the member's book too, since CountSold accepts only numbers from there.
  BookOf(r.ls, board).blocks.push_back(*block);
  Packet p;
  p.kind = PacketKind::kGrant;
  p.blockStart = block->start;
  p.blockEnd = block->end;
  p.leagueLeft = LeagueLeftAtHub(r);
  Send(r, board, p);
}

bool WantsBlock(const Run& r) {
  int64_t granted = GrantedNumbers(r.st);
  // Multiplied out to stay in whole numbers: with 200 granted and askAtPercent 75, 150 used is
  // enough (15000 against 15000) and 149 is not. With nothing granted the comparison holds as
  // well, so OwnWork tests granted > 0 before a member asks.
  return r.st.salesOpen && r.now < r.st.close && r.st.used * 100 >= r.cfg.askAtPercent * granted;
}

// ---- results ----

Winners WinnersOf(const std::vector<PacketWinner>& winners) {
  if (winners.size() != 3) return NoWinners();
  return {TicketLine{winners[0].name, winners[0].code}, TicketLine{winners[1].name, winners[1].code},
          TicketLine{winners[2].name, winners[2].code}};
}

// Takes the result into this board's files: league.dat's result, and the recording a
// local draw makes (winner.dat, the bulletins, the log, the round's files emptied); this
// board's tickets the league did not count go to leaguevoid.dat.
void ApplyResult(Run& r, const Packet& p, const std::vector<PacketTicket>& ownVoid) {
  r.st.result.round = p.round;
  r.st.result.counted = p.counted;
  for (int i = 0; i < 3; ++i) {
    r.st.result.winners[i] = p.winners.size() == 3
                                 ? LeagueWinner{p.winners[i].board, p.winners[i].name, p.winners[i].code}
                                 : LeagueWinner{"-", kNobody, kNoTicket};
  }
  r.st.salesOpen = false;
  // From here OwnWork has nothing to do for this round, a member stops resending, and the hub
  // refuses late sales.
  r.ls.drawn = true;
  if (!ownVoid.empty()) {
    std::string voids = DataFileSize(kLeagueVoidFile) > 0 ? ReadDataFile(kLeagueVoidFile) : "";
    for (const PacketTicket& t : ownVoid) voids += TicketLineText({t.name, LeagueTicketCode(p.round, t.number)});
    StageRoundReplace(r.change, r.staged, kLeagueVoidFile, voids);
    Log(r, std::to_string(ownVoid.size()) + " ticket(s) of this board came too late for the draw of round " +
               std::to_string(p.round) + ": void");
  }
  StageDrawnWinners(r.change, r.staged, ReadRaffleConfig(), WinnersOf(p.winners), DateText(Now()), &r.st.result);
  r.resultApplied = true;
  std::string line = "result of round " + std::to_string(p.round) + ":";
  for (const PacketWinner& w : p.winners) line += " " + w.name + " (" + w.board + ") " + w.code + ";";
  if (p.winners.empty()) line += " no draw (too few callers)";
  Log(r, line);
}

// Why a result does not check at this member, or "" when it does.
std::string CheckResult(Run& r, const Packet& p, std::vector<PacketTicket>& ownVoid) {
  // The commitment came with the round's open, before a ticket was sold, so a secret that hashes
  // to it cannot have been picked to suit the sales. Nothing of the round is changed by these
  // checks, and ownVoid is filled only after the last one.
  if (HashOf(p.secret) != r.ls.commit) return "the revealed secret does not match the round's commitment";
  if (LeagueListHash(p.tickets) != p.listHash) return "the list's hash does not match its tickets";
  std::map<std::string, int64_t> perBoard;
  for (const PacketTicket& t : p.tickets) {
    if (!MemberOf(r.ls, t.board)) return "the list holds tickets of " + t.board + ", not a board of the round";
    if (t.number >= r.st.total) return "the list holds a ticket beyond the round's total";
    ++perBoard[t.board];
  }
  for (const BoardCount& c : p.counted)
    if (perBoard[c.board] != c.count) return "the counts per board do not match the list";
  // This board's own tickets: exactly the first ones it sent, and every one the hub acknowledged.
  std::vector<PacketTicket> sent = ReadOwnSales(r, 0, r.ls.packed).tickets;
  // Sales packets go out in sold.dat order and the hub takes them in chain order, so what it
  // counted should be a beginning of what was sent. With 10 sent in packets of 4, 3 and 3 and the
  // first two acknowledged, mine must hold between 7 and 10 tickets.
  std::vector<PacketTicket> mine;
  for (const PacketTicket& t : p.tickets)
    if (t.board == r.cfg.board) mine.push_back({t.number, "", t.name});
  const LinkBook& hub = BookOf(r.ls, r.cfg.hubBoard);
  int64_t acked = 0;
  for (const OutRecord& o : hub.out)
    if (o.seq <= hub.acked) acked = std::max(acked, o.sent);
  if (static_cast<int64_t>(mine.size()) < acked) return "tickets of this board the hub acknowledged are not counted";
  if (mine.size() > sent.size()) return "the list holds tickets this board never sent";
  std::vector<PacketTicket> first(sent.begin(), sent.begin() + static_cast<long>(mine.size()));
  // sold.dat is in selling order and the list in number order, so the part sent first is cut off
  // before it is sorted.
  auto byNumber = [](const PacketTicket& a, const PacketTicket& b) { return a.number < b.number; };
  std::sort(first.begin(), first.end(), byNumber);
  if (first != mine) return "this board's tickets in the list are not the ones it sent";
  // The last packet of the outgoing chain is the final once ls.final is set, as OwnWork sends
  // nothing after it. Only when that one is acknowledged must the seed hold this board's
  // contribution; a final the hub has not acknowledged may rightly be missing.
  bool finalAcked = false;
  for (const OutRecord& o : hub.out)
    if (o.seq <= hub.acked && o.sent == r.ls.sent && r.ls.final && o.seq == static_cast<int64_t>(hub.out.size()))
      finalAcked = true;
  if (finalAcked) {
    bool in = std::any_of(p.contributions.begin(), p.contributions.end(), [&](const BoardHash& c) {
      return c.board == r.cfg.board && c.hash == hub.finalContribution;
    });
    if (!in) return "this board's final was acknowledged but its contribution is not in the seed";
  }
  std::string seed = LeagueSeed(r.cfg.league, p.round, p.secret, p.listHash, p.contributions);
  LeagueDrawOutcome again = DrawLeague(p.round, p.tickets, seed);
  if (again.winners != p.winners) return "the winners do not follow from the seed and the list";
  // With 7 of 10 sent tickets in the list, the last 3 are void, and so are those sold after the
  // last packet was made.
  ownVoid.assign(sent.begin() + static_cast<long>(mine.size()), sent.end());
  std::vector<PacketTicket> late = ReadOwnSales(r, r.ls.packed).tickets;
  ownVoid.insert(ownVoid.end(), late.begin(), late.end());
  return "";
}

// ---- taking packets ----

void StartMemberRound(Run& r, const Packet& p, const std::string& hash) {
  // Tickets still in sold.dat belong to a round that never had its result here: they are
  // void, and must not be read as tickets of the new round.
  std::vector<TicketLine> old;
  if (DataFileSize(kSoldFile) > 0) old = ReadTicketLines(kSoldFile);
  if (!old.empty()) {
    std::string voids = DataFileSize(kLeagueVoidFile) > 0 ? ReadDataFile(kLeagueVoidFile) : "";
    for (const TicketLine& t : old) voids += TicketLineText(t);
    StageRoundReplace(r.change, r.staged, kLeagueVoidFile, voids);
    StageRoundEmpty(r.change, kSoldFile);
    StageRoundReplace(r.change, r.staged, kPlayersFile, "");
    Log(r, std::to_string(old.size()) + " ticket(s) of round " + std::to_string(r.st.round) + " had no result: void");
  }
  StartLinkRound(r.ls, p.round);
  r.ls.commit = p.commit;
  r.ls.members = p.members;
  // The open is seq 1 of the hub's chain and is recorded here because it does not pass the usual
  // steps of ReadLink. The next packet must then be seq 2 and carry its hash.
  BookOf(r.ls, r.cfg.hubBoard).in.push_back({p.seq, hash});
  LeagueState next;
  next.league = r.cfg.league;
  next.round = p.round;
  next.total = p.total;
  next.perCaller = p.perCaller;
  next.close = p.close;
  next.graceMinutes = p.graceMinutes;
  next.salesOpen = true;
  next.leagueLeft = p.total;
  next.heard = r.now;
  next.result = r.st.result;
  next.refusedRound = r.st.refusedRound;
  next.refusedReason = r.st.refusedReason;
  r.st = next;
  Log(r, "round " + std::to_string(p.round) + " opened: " + std::to_string(p.total) + " tickets, close " +
             UtcText(p.close) + " UTC");
}

// What a packet in its turn of the chain changes.
void Take(Run& r, const Packet& p, const std::string& file) {
  if (r.cfg.hub) {
    LinkBook& b = BookOf(r.ls, p.from);
    switch (p.kind) {
      case PacketKind::kRequest:
        GrantTo(r, p.from);
        break;
      case PacketKind::kSales:
      case PacketKind::kFinal:
        // A member's tickets count only from the blocks granted to it. A stored contribution
        // doubles as the sign that its final is in, which DrawLeagueRound and LeagueStatus test.
        b.counted += CountSold(r, p.from, b.blocks, p.tickets);
        if (p.kind == PacketKind::kFinal) b.finalContribution = p.contribution;
        break;
      default:
        Log(r, "ignored " + file + ": a " + std::string(PacketKindName(p.kind)) + " packet is no member's to send");
    }
    return;
  }
  r.st.heard = r.now;
  switch (p.kind) {
    case PacketKind::kGrant: {
      TicketBlock block{p.blockStart, p.blockEnd};
      // Blocks must rise: after 100 to 200, a grant of 150 to 250 is ignored and 200 to 300 is
      // taken. An ignored one still keeps its place in the chain.
      if (block.end > r.st.total || (!r.st.blocks.empty() && block.start < r.st.blocks.back().end)) {
        Log(r, "ignored " + file + ": a block that overlaps an earlier one or passes the total");
        break;
      }
      r.st.blocks.push_back(block);
      r.st.leagueLeft = std::min(r.st.total, p.leagueLeft);
      break;
    }
    case PacketKind::kResult: {
      std::vector<PacketTicket> ownVoid;
      std::string why = CheckResult(r, p, ownVoid);
      if (!why.empty()) {
        // A refused result has been taken into the chain and is acknowledged like any other
        // packet. Setting refusedRound ends the round here without winners, so ReadLink will
        // accept the next open.
        r.st.refusedRound = p.round;
        r.st.refusedReason = why;
        Log(r, "RESULT REFUSED of round " + std::to_string(p.round) + ": " + why);
        break;
      }
      ApplyResult(r, p, ownVoid);
      break;
    }
    default:
      Log(r, "ignored " + file + ": a " + std::string(PacketKindName(p.kind)) + " packet is no hub's to send");
  }
}

struct Arrived {
  std::string file;
  Packet packet;
  std::string hash;
};

// Duplicate of a packet taken before: the same seq and hash in `records`.
enum class Seen { kNew, kDuplicate, kConflict };
// The same seq with the same hash is a copy; with another hash it is a conflict, and the first
// packet stands.
Seen SeenIn(const std::vector<InRecord>& records, const Packet& p, const std::string& hash) {
  for (const InRecord& rec : records)
    if (rec.seq == p.seq) return rec.hash == hash ? Seen::kDuplicate : Seen::kConflict;
  return Seen::kNew;
}

// The hub's standings: outside every chain, never acknowledged or counted; only the
// member's league.dat holds them, for its page.
void TakeStandingsFile(Run& r, const LeagueLink& link, const Packet& p, const std::string& path) {
  StandingsTake t = TakeStandings(r.cfg, link.board, r.ls, r.st, p);
  if (t.outcome == StandingsOutcome::kRefused) {
    Refuse(r, path, t.why);
    return;
  }
  if (t.outcome == StandingsOutcome::kStale) Log(r, "ignored " + path + ": " + t.why);
  r.consumed.push_back(path);
}

void ReadLink(Run& r, const LeagueLink& link) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(link.inbound, ec);
  if (ec) {
    Log(r, "cannot read the inbound folder of " + link.board + " (" + link.inbound + "): " + ec.message());
    return;
  }
  for (const auto& e : it) {
    std::string name = e.path().filename().string();
    // A regular file only, never one a link points at: the box is the mailer's, and a link
    // there could make the exchange read any file the sysop's account can. Any name is
    // taken (binkd saves a second file of one name as name.1) but one binkd may still be
    // writing: the packet, not its name, says what it is.
    if (name.empty() || MailerMayBeWriting(name) || e.is_symlink(ec) ||
        !std::filesystem::is_regular_file(e.symlink_status(ec)))
      continue;
    names.push_back(name);
    // Bounds one run's work. What is left over stays in the folder for the next pass.
    if (names.size() >= kMaxFilesPerRun) break;
  }
  std::sort(names.begin(), names.end());
  std::vector<Arrived> chain;
  std::vector<Arrived> standings;
  for (const std::string& name : names) {
    std::string path = link.inbound + "/" + name;
    int64_t size = FileSize(path);
    if (size > kMaxPacketBytes) {
      Refuse(r, path, "larger than a packet can be");
      continue;
    }
    std::string bytes;
    try {
      bytes = ReadFile(path);
    } catch (const PlatformError&) {
      continue;  // gone meanwhile (a mailer's own move): nothing to take
    }
    // The link decides the key, so a packet signed by another board fails here; the tests after it
    // hold the signed league, sender and receiver against this link.
    ReadPacket rp = ParsePacket(bytes, link.publicKey);
    if (!rp.packet) {
      Refuse(r, path, rp.refusal);
      continue;
    }
    const Packet& p = *rp.packet;
    if (p.league != r.cfg.league) {
      Refuse(r, path, "a packet of the league " + p.league);
      continue;
    }
    if (p.from != link.board) {
      Refuse(r, path, "says it is from " + p.from + " but came signed through the link of " + link.board);
      continue;
    }
    if (p.to != r.cfg.board) {
      Refuse(r, path, "for " + p.to + ", not this board");
      continue;
    }
    // The mailer's self-test: AnswerPings takes pings and stale pongs; a fresh pong waits
    // for the self-test that asked for it.
    if (p.kind == PacketKind::kPing || p.kind == PacketKind::kPong) continue;
    if (p.kind == PacketKind::kStandings) {
      standings.push_back({path, p, rp.hash});
      continue;
    }
    LinkBook& b = BookOf(r.ls, link.board);
    if (p.round != r.ls.round) {
      bool past = r.ls.pastRound > 0 && p.round == r.ls.pastRound;
      if (past && p.kind == PacketKind::kAck) {
        // A past round's acknowledgement still counts for the hub's results (Resends). seq n is at
        // index n - 1, the hash proves that it means this very packet, and one that does not match
        // is dropped without a refusal.
        if (p.upto >= 1 && p.upto <= static_cast<int64_t>(b.pastOut.size()) && b.pastOut[p.upto - 1].hash == p.uptoHash)
          b.pastAcked = std::max(b.pastAcked, p.upto);
        r.consumed.push_back(path);
        continue;
      }
      if (past && SeenIn(b.pastIn, p, rp.hash) == Seen::kDuplicate) {
        DropCopy(r, path, p);
        r.ackDue.insert(link.board);
        r.ackRound[link.board] = p.round;
        continue;
      }
      bool ahead = p.round > r.ls.round;
      if (!r.cfg.hub && ahead) {
        // A later round's packets wait in the chain's order: its open starts it once this
        // round is over here, and the rest follow it.
        chain.push_back({path, p, rp.hash});
        continue;
      }
      Refuse(r, path, "of round " + std::to_string(p.round) + ", not the round in play (" + std::to_string(r.ls.round) +
                          "): a replay or a stale packet");
      continue;
    }
    if (r.cfg.hub && !MemberOf(r.ls, p.from)) {
      Refuse(r, path, p.from + " is not a board of round " + std::to_string(p.round));
      continue;
    }
    // Acknowledgements pass, since the members' answers to the result arrive after the draw.
    if (r.cfg.hub && r.ls.drawn && p.kind != PacketKind::kAck) {
      Refuse(r, path, "arrived after the draw of round " + std::to_string(p.round) + ": not counted");
      continue;
    }
    if (p.kind == PacketKind::kAck) {
      if (p.upto < 1 || p.upto > static_cast<int64_t>(b.out.size()) || b.out[p.upto - 1].hash != p.uptoHash) {
        Refuse(r, path, "acknowledges a packet this board never sent");
        continue;
      }
      // Acknowledgements are applied at once and not queued, so a result in the same pass is
      // checked against the newest. The larger value wins, as an older one may arrive later.
      b.acked = std::max(b.acked, p.upto);
      if (!r.cfg.hub) {
        r.st.leagueLeft = std::min(r.st.total, p.leagueLeft);
        r.st.heard = r.now;
      }
      r.consumed.push_back(path);
      continue;
    }
    chain.push_back({path, p, rp.hash});
  }
  // By round, then seq, since file names do not sort that way: "10" comes before "9". An open with
  // seq 1 and the grant with seq 2 can so be taken in one pass.
  std::stable_sort(chain.begin(), chain.end(), [](const Arrived& a, const Arrived& b) {
    return a.packet.round != b.packet.round ? a.packet.round < b.packet.round : a.packet.seq < b.packet.seq;
  });
  for (const Arrived& a : chain) {
    const Packet& p = a.packet;
    // A new round starts only when the old one is over here: none yet, result applied, or result
    // refused. Until then the open falls through to the round test below and is held.
    bool roundOver = r.ls.round == 0 || r.ls.drawn || (r.st.refusedRound == r.ls.round && r.ls.round > 0);
    if (!r.cfg.hub && p.kind == PacketKind::kOpen && p.seq == 1 && p.round > r.ls.round && roundOver) {
      const PacketMember* self = nullptr;
      const PacketMember* hub = nullptr;
      for (const PacketMember& m : p.members) {
        if (m.board == r.cfg.board) self = &m;
        if (m.board == r.cfg.hubBoard) hub = &m;
      }
      if (!self || self->publicKey != r.key.publicKey || !hub || hub->publicKey != link.publicKey) {
        Refuse(r, a.file, "the round's boards do not name this board and its hub with their keys");
        continue;
      }
      if (p.total < 1) {
        Refuse(r, a.file, "a round of no tickets");
        continue;
      }
      StartMemberRound(r, p, a.hash);
      ++r.taken;
      r.ackDue.insert(link.board);
      r.consumed.push_back(a.file);
      continue;
    }
    if (p.round != r.ls.round) {
      ++r.held;  // a later round's packet: kept until this round is over here
      continue;
    }
    LinkBook& b = BookOf(r.ls, link.board);
    Seen seen = SeenIn(b.in, p, a.hash);
    if (seen == Seen::kDuplicate) {
      DropCopy(r, a.file, p);
      r.ackDue.insert(link.board);
      continue;
    }
    if (seen == Seen::kConflict) {
      Refuse(r, a.file, "CONFLICT: seq " + std::to_string(p.seq) + " of " + p.from +
                            " came again with other content; the first one is kept");
      continue;
    }
    // A gap is waited out: with 3 packets taken, seq 5 is held in the inbound folder until seq 4
    // has come. Lower numbers were sorted out by SeenIn.
    int64_t expected = static_cast<int64_t>(b.in.size()) + 1;
    if (p.seq > expected) {
      ++r.held;
      Log(r, "held " + a.file + ": seq " + std::to_string(p.seq) + " waits for seq " + std::to_string(expected));
      continue;
    }
    // The right number is not enough: prev must be the hash of the last packet taken, or the
    // sender's chain is not the one known here.
    if (p.prev != LastInHash(b)) {
      Refuse(r, a.file, "CONFLICT: seq " + std::to_string(p.seq) + " does not follow the packet taken before it");
      continue;
    }
    // The packet is recorded before Take and stays so whatever Take makes of it. Even an ignored
    // one is acknowledged and removed, or the chain would stop at it.
    b.in.push_back({p.seq, a.hash});
    ++r.taken;
    r.ackDue.insert(link.board);
    r.consumed.push_back(a.file);
    Take(r, p, a.file);
  }
  // After the chain, whose open may start the round they are of; the oldest first, so that
  // copies and late ones are each judged against what came before them.
  std::stable_sort(standings.begin(), standings.end(),
                   [](const Arrived& a, const Arrived& b) { return a.packet.sold < b.packet.sold; });
  for (const Arrived& a : standings) TakeStandingsFile(r, link, a.packet, a.file);
}

// ---- what is due from this board ----

void OwnWork(Run& r) {
  if (r.ls.round == 0 || r.ls.drawn) return;
  if (r.cfg.hub) {
    OwnSales s = ReadOwnSales(r, r.ls.packed);
    // The hub sends itself no packets: its sales go straight from sold.dat into the count. packed
    // moves past them, so the next pass starts after the last line read.
    r.ls.packed = s.end;
    LinkBook& own = BookOf(r.ls, r.cfg.board);
    int64_t added = CountSold(r, r.cfg.board, r.st.blocks, s.tickets);
    own.counted += added;
    r.ls.sent += added;
    // final only ends the hub's selling; its sold.dat is still read until the draw.
    if (r.now >= r.st.close && !r.ls.final) {
      r.ls.final = true;
      r.st.salesOpen = false;
      Log(r, "round " + std::to_string(r.ls.round) + " closed for this board's sales");
    }
    if (WantsBlock(r)) {
      std::optional<TicketBlock> b = NextBlock(r);
      if (b) {
        r.st.blocks.push_back(*b);
        own.blocks.push_back(*b);
      }
    }
    r.st.leagueLeft = LeagueLeftAtHub(r);
    return;
  }
  // After the final nothing more is packed. Tickets sold.dat gains later lie past packed, where
  // CheckResult finds them and declares them void.
  if (r.ls.final) return;
  OwnSales s = ReadOwnSales(r, r.ls.packed);
  bool closing = r.now >= r.st.close;
  // The final is made at the close even without tickets, because the hub waits for it and its
  // contribution goes into the seed.
  if (!s.tickets.empty() || closing) {
    Packet p;
    p.kind = closing ? PacketKind::kFinal : PacketKind::kSales;
    p.tickets = s.tickets;
    r.ls.sent += static_cast<int64_t>(s.tickets.size());
    r.ls.packed = s.end;
    p.sold = r.ls.sent;
    if (closing) {
      // Random and kept, since CheckResult later looks for this exact value among the result's
      // contributions. The hub fixed its secret at the opening, before this value existed, so it
      // could not know the seed then.
      p.contribution = RandomBytes(kHashSize);
      BookOf(r.ls, r.cfg.hubBoard).finalContribution = p.contribution;
      r.ls.final = true;
      r.st.salesOpen = false;
      Log(r, "final sales of round " + std::to_string(r.ls.round) + " made: " + std::to_string(r.ls.sent) + " ticket(s)");
    }
    Send(r, r.cfg.hubBoard, p, r.ls.sent);
  }
  LinkBook& hub = BookOf(r.ls, r.cfg.hubBoard);
  int64_t granted = GrantedNumbers(r.st);
  // asked holds the granted total of the last request, so one request goes out per total: after
  // asking at 200 granted, the next waits until a grant has raised it, say to 300.
  if (!closing && granted > 0 && WantsBlock(r) && hub.asked < granted) {
    Packet p;
    p.kind = PacketKind::kRequest;
    p.granted = granted;
    p.used = r.st.used;
    hub.asked = granted;
    Send(r, r.cfg.hubBoard, p, r.ls.sent);
  }
}

void Acks(Run& r) {
  // Runs after the links are read, and one acknowledgement covers everything taken: in grows in
  // seq order, so its last entry stands for all before it. Acknowledgements have no seq and no
  // kept copy; a lost one is made again when the other end repeats its packet.
  for (const std::string& board : r.ackDue) {
    const LeagueLink* link = FindLink(r.cfg, board);
    if (!link) continue;
    LinkBook& b = BookOf(r.ls, board);
    auto ack = [&](int64_t round, const std::vector<InRecord>& in) {
      if (in.empty()) return;
      Packet p;
      p.league = r.cfg.league;
      p.round = round;
      p.kind = PacketKind::kAck;
      p.from = r.cfg.board;
      p.to = board;
      p.upto = in.back().seq;
      p.uptoHash = in.back().hash;
      p.leagueLeft = r.cfg.hub ? LeagueLeftAtHub(r) : 0;
      r.post.push_back({link->outbound, OutName(r, board, round, "ack" + std::to_string(p.upto)), PacketText(p, r.key)});
    };
    ack(r.ls.round, b.in);
    // A packet of the round before that came again: its sender is still waiting for that
    // round's acknowledgement.
    if (r.ackRound.count(board)) ack(r.ls.pastRound, b.pastIn);
  }
}

const LinkBook* FindBook(const LinkState& ls, const std::string& board) {
  for (const LinkBook& b : ls.links)
    if (b.board == board) return &b;
  return nullptr;
}

// The hub tells each member the round's count per board when it grew since that member was
// last told. Under one name per link and round, so a newer count replaces one the mailer
// has not taken yet: never more than one waits, and none is kept or sent again.
void TellStandings(Run& r) {
  if (!r.cfg.hub || r.ls.round == 0 || r.ls.drawn) return;
  Packet p;
  p.league = r.cfg.league;
  p.round = r.ls.round;
  p.kind = PacketKind::kStandings;
  p.from = r.cfg.board;
  p.at = r.now;
  // sold is summed from the books, which already include this pass's sales because OwnWork ran
  // first. A member without a book counts 0.
  for (const PacketMember& m : r.ls.members) {
    const LinkBook* b = FindBook(r.ls, m.board);
    p.counted.push_back({m.board, b ? b->counted : 0});
    p.sold += p.counted.back().count;
  }
  p.leagueLeft = std::max<int64_t>(0, r.st.total - p.sold);
  for (const LeagueLink& link : r.cfg.links) {
    if (!MemberOf(r.ls, link.board)) continue;
    LinkBook& b = BookOf(r.ls, link.board);
    // told is the total last sent to this board: at 40 told and 40 sold nothing goes out, at 41 a
    // new count does.
    if (b.told >= p.sold) continue;
    b.told = p.sold;
    p.to = link.board;
    r.post.push_back({link.outbound, OutName(r, link.board, p.round, "standings"), PacketText(p, r.key)});
  }
}

// Every packet not acknowledged whose time has come is left in the outbound folder again.
void Resends(Run& r) {
  for (LinkBook& b : r.ls.links) {
    const LeagueLink* link = FindLink(r.cfg, b.board);
    if (!link) continue;
    auto due = [&](std::vector<OutRecord>& outs, int64_t acked, int64_t round) {
      for (OutRecord& o : outs) {
        // Acknowledged packets and those posted too recently are passed over. With resendMinutes
        // 60 and a posting at 10000, the next is due from 13600; posted 0 means never left and is
        // due at once.
        if (o.seq <= acked || (o.posted > 0 && r.now - o.posted < r.cfg.resendMinutes * 60)) continue;
        std::string path = StorePath(b.board, round, o.seq);
        std::string text;
        // A packet made in this run has no file yet, as Finish writes the kept copies later, so
        // store is searched first.
        for (const auto& s : r.store)
          if (s.first == path) text = s.second;
        if (text.empty()) {
          try {
            text = ReadFile(path);
          } catch (const PlatformError&) {
            Log(r, "the kept copy " + path + " is gone: it cannot be sent again");
            continue;
          }
        }
        // posted is committed before the file is left. If leaving it fails, the packet comes up
        // again after the resend time and not sooner.
        o.posted = r.now;
        r.post.push_back({link->outbound, OutName(r, b.board, round, std::to_string(o.seq)), text});
      }
    };
    // A member whose round has its result has nothing more to tell the hub of it.
    if (r.cfg.hub || !r.ls.drawn) due(b.out, b.acked, r.ls.round);
    // A past round's result stays due until acknowledged (only the hub's matter).
    if (r.cfg.hub && r.ls.pastRound > 0) due(b.pastOut, b.pastAcked, r.ls.pastRound);
  }
}

void WriteAside(const std::string& dir, const std::string& name, const std::string& text) {
  // Written under a dot name in the same folder and then renamed, so that the mailer does not meet
  // a half-written packet under its real name.
  std::string temp = dir + "/." + name + ".tmp";
  WriteWholeSynced(temp, text);
  RenameSynced(temp, dir + "/" + name);
}

void MakeDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw PlatformError{ec.value(), dir, dir + ": cannot make the folder: " + ec.message()};
}

// Packets kept, then one commit, then the postings and the clean-up, which can all be
// done again: a kill before the commit leaves nothing of the run (the kept copies are
// made again), one after it leaves postings that the resend time brings back and inbound
// packets that come again as duplicates.
void Finish(Run& r, const LeagueStreams& streams) {
  // The kept copies go first: the links file about to be committed lists these packets, and
  // Resends must be able to read each one.
  if (!r.store.empty()) MakeDir(kSentDir);
  for (const auto& s : r.store) WriteAside(kSentDir, s.first.substr(std::string(kSentDir).size() + 1), s.second);
  std::vector<JournalStep> writes;
  // New sales are added at the end of leaguesold.dat in the same commit as the links file. Saved
  // apart, a stop between the two could leave a packet taken but its tickets uncounted, or counted
  // but not taken.
  if (!r.soldAppend.empty())
    writes.push_back(WriteStep(kLeagueSoldFile, std::max<int64_t>(0, DataFileSize(kLeagueSoldFile)),
                               LogLineEndToAdd(kLeagueSoldFile, "\n") + r.soldAppend, true));
  if (r.st.round > 0) StageLeagueState(r.change, r.staged, r.st);
  StageRoundReplace(r.change, r.staged, kLeagueLinksFile, LinkStateText(r.ls));
  StageStandingsPage(r.change, r.staged, LeagueStandings(r.cfg, r.st, r.ls, r.now));
  // The write steps first, as the commit wants them.
  std::stable_partition(r.change.steps.begin(), r.change.steps.end(),
                        [](const JournalStep& s) { return s.kind == JournalStep::kWrite; });
  r.change.steps.insert(r.change.steps.begin(), writes.begin(), writes.end());
  CommitRoundChange(r.change, r.staged);

  for (const Posting& p : r.post) {
    try {
      MakeDir(p.dir);
      WriteAside(p.dir, p.name, p.text);
    } catch (const PlatformError& e) {
      Log(r, "cannot leave " + p.name + " in " + p.dir + ": " + e.message);
    }
  }
  // Only after the commit: deleted earlier, a packet would be lost if the run stopped before its
  // effect was saved.
  for (const std::string& f : r.consumed) RemoveFile(f);
  if (!r.refused.empty()) {
    try {
      MakeDir(kRefusedDir);
    } catch (const PlatformError&) {
    }
    for (const auto& [file, why] : r.refused) {
      std::string base = file.substr(file.rfind('/') + 1);
      std::error_code ec;
      std::filesystem::rename(file, std::string(kRefusedDir) + "/" + base, ec);
      // If the file cannot be moved it is deleted, or each later pass would refuse it again.
      if (ec) RemoveFile(file);
      streams.err << "drawdesk: refused " << file << ": " << why << "\n";
    }
  }
  if (!r.log.empty()) {
    std::string text;
    for (const std::string& l : r.log) text += l + "\n";
    try {
      AppendLogLines(r.cfg.logFile, text);
    } catch (const DataFileError& e) {
      streams.err << "drawdesk: " << e.what() << "\n";
    }
  }
}

void Start(Run& r, int64_t now) {
  // Callers take the round's lock first, as these files must be of one commit and stay unchanged
  // until Finish replaces them.
  r.now = now;
  r.cfg = ReadLeagueConfig(kLeagueConfigFile);
  r.key = ReadBoardKey(r.cfg.secretKeyFile);
  r.st = ReadLeagueState(kLeagueStateFile);
  // Before the first round league.dat is missing: the state written back names the league,
  // as league.dat must.
  if (r.st.league.empty()) r.st.league = r.cfg.league;
  r.ls = ReadLinkState(kLeagueLinksFile);
}


// One pass of the exchange, under the round's lock; returns league.cfg as it read it.
LeagueConfig ExchangePass(int64_t now, const LeagueStreams& streams) {
  RoundLockHeld held;
  Run r;
  Start(r, now);
  // CountSold indexes counted, so the flags are loaded before any link is read.
  if (r.cfg.hub && r.ls.round > 0) LoadCounted(r);
  for (const LeagueLink& link : r.cfg.links) {
    // The mailer's self-test first: its pings are no packets of the round.
    AnswerPings(r.cfg, r.key, link);
    ReadLink(r, link);
  }
  // The order carries data forward: links first, so grants and sales are known; then own sales;
  // then acknowledgements and standings, which report the new counts; Resends last, as it posts
  // what the steps before it made.
  OwnWork(r);
  Acks(r);
  TellStandings(r);
  Resends(r);
  Finish(r, streams);
  streams.out << "packets taken: " << r.taken << "\n"
              << "duplicates: " << r.duplicates << "\n"
              << "refused: " << r.refused.size() << "\n"
              << "held: " << r.held << "\n"
              << "packets made: " << r.made << "\n"
              << "packets left for the mailer: " << r.post.size() << "\n";
  return r.cfg;
}

}  // namespace

int RunExchange(int64_t now, const LeagueStreams& streams) {
  // The lock goes with the pass's return, and the passes share nothing in memory: the second one
  // reads the files again.
  LeagueConfig cfg = ExchangePass(now, streams);
  if (!cfg.busyFolder.empty()) {
    std::vector<std::string> stale = StaleBusyFlags(cfg.busyFolder, cfg.busyMinutes);
    std::string text;
    for (const std::string& line : stale) {
      streams.err << "drawdesk: warning: " << line << "\n";
      text += UtcText(now) + " warning: " + line + "\n";
    }
    try {
      if (!text.empty()) AppendToFile(cfg.logFile, text);
    } catch (const PlatformError& e) {
      streams.err << "drawdesk: " << e.message << "\n";
    }
  }
  if (cfg.pollCommand.empty()) return 0;
  // Without the round's lock: a poll may wait long on a link that is down, and callers save
  // meanwhile. Its exit status tells nothing (binkd -p ends with 0 after a refused session):
  // what it brought is read by a second pass.
  streams.out << "poll: " << cfg.pollCommand << "\n";
  streams.out.flush();
  int ignored = std::system(cfg.pollCommand.c_str());
  (void)ignored;
  // The time is taken anew, since the poll may have run past the round's close.
  ExchangePass(UtcSeconds(), streams);
  return 0;
}

int OpenLeagueRound(int64_t now, int64_t total, int64_t perCaller, int64_t close, const LeagueStreams& streams) {
  RoundLockHeld held;
  Run r;
  Start(r, now);
  if (!r.cfg.hub) {
    streams.err << "drawdesk: only the hub opens a league round\n";
    return 2;
  }
  if (r.ls.round > 0 && !r.ls.drawn) {
    streams.err << "drawdesk: round " << r.ls.round << " is still in play: draw it first\n";
    return 2;
  }
  if (close <= now) {
    streams.err << "drawdesk: the close must be later than now (" << UtcText(now) << " UTC)\n";
    return 2;
  }
  if (total < 1 || total > kMaxLeagueTickets || perCaller < 1) {
    streams.err << "drawdesk: a round needs 1 to " << kMaxLeagueTickets << " tickets and 1 or more per caller\n";
    return 2;
  }
  if (DataFileSize(kSoldFile) > 0) {
    streams.err << "drawdesk: sold.dat holds tickets of a round of this board: draw or reset it first\n";
    return 2;
  }
  int64_t round = r.ls.round + 1;
  StartLinkRound(r.ls, round);
  // The secret is derived from the hub's key, league and round, so it need not be stored.
  // DrawLeagueRound must build the same text with the same key; otherwise the secret it reveals
  // would not match the commitment and members would refuse the result.
  std::string secret = KeyedHash(r.key, "raffle league secret\n" + r.cfg.league + "\n" + std::to_string(round));
  r.ls.commit = HashOf(secret);
  r.ls.members.push_back({r.cfg.board, r.key.publicKey});
  for (const LeagueLink& l : r.cfg.links) r.ls.members.push_back({l.board, l.publicKey});
  LeagueState next;
  next.league = r.cfg.league;
  next.round = round;
  next.total = total;
  next.perCaller = perCaller;
  next.close = close;
  next.graceMinutes = r.cfg.graceMinutes;
  next.salesOpen = true;
  next.leagueLeft = total;
  next.heard = now;
  next.result = r.st.result;
  r.st = next;
  r.counted.assign(static_cast<size_t>(total), false);
  StageRoundEmpty(r.change, kLeagueSoldFile);
  // The hub takes the first block and the links follow in league.cfg's order: with next at 0 and a
  // block size of 100, the hub gets 0 to 100 and the first link 100 to 200.
  std::optional<TicketBlock> own = NextBlock(r);
  if (own) {
    r.st.blocks.push_back(*own);
    BookOf(r.ls, r.cfg.board).blocks.push_back(*own);
  }
  for (const LeagueLink& l : r.cfg.links) {
    Packet p;
    p.kind = PacketKind::kOpen;
    p.total = total;
    p.perCaller = perCaller;
    p.close = close;
    p.graceMinutes = r.cfg.graceMinutes;
    p.commit = r.ls.commit;
    p.members = r.ls.members;
    // The open must be the first packet of the new chain, since a member accepts it only as seq 1;
    // the grant then is seq 2.
    Send(r, l.board, p);
    GrantTo(r, l.board);
  }
  Log(r, "round " + std::to_string(round) + " opened: " + std::to_string(total) + " tickets, " +
             std::to_string(r.cfg.links.size() + 1) + " boards, close " + UtcText(close) + " UTC");
  Resends(r);
  Finish(r, streams);
  streams.out << "round: " << round << "\n"
              << "tickets: " << total << "\n"
              << "boards: " << r.cfg.links.size() + 1 << "\n"
              << "close: " << UtcText(close) << " UTC\n";
  return 0;
}

int DrawLeagueRound(int64_t now, const LeagueStreams& streams) {
  RoundLockHeld held;
  Run r;
  Start(r, now);
  if (!r.cfg.hub) {
    streams.err << "drawdesk: the hub draws the league's round; this board is a member\n";
    return 2;
  }
  if (r.ls.round == 0 || r.ls.drawn) {
    streams.err << "drawdesk: no league round is in play\n";
    return 2;
  }
  bool allFinal = std::all_of(r.cfg.links.begin(), r.cfg.links.end(),
                              [&](const LeagueLink& l) { return !BookOf(r.ls, l.board).finalContribution.empty(); });
  // The grace time leaves room for finals still under way. With 30 minutes, a draw 10 minutes
  // after the close is refused while a final is missing and allowed once all have been taken; from
  // 30 minutes on it goes ahead without them.
  int64_t due = r.st.close + r.st.graceMinutes * 60;
  if (now < r.st.close || (now < due && !allFinal)) {
    streams.err << "drawdesk: the draw of round " << r.ls.round << " is due at " << UtcText(due)
                << " UTC (or once every final is in after the close at " << UtcText(r.st.close) << " UTC)\n";
    return 2;
  }
  LoadCounted(r);
  for (const LeagueLink& link : r.cfg.links) ReadLink(r, link);  // finals that came meanwhile
  OwnWork(r);
  std::vector<PacketTicket> list = ReadLeagueList();
  // The lines counted in this run are not in leaguesold.dat yet.
  for (const std::string& line : SplitLines(r.soldAppend)) {
    auto w = Words(line);
    list.push_back({*Count((*w)[0]), std::string((*w)[1]), *TextOfWord((*w)[2])});
  }
  std::sort(list.begin(), list.end(), [](const PacketTicket& a, const PacketTicket& b) { return a.number < b.number; });
  Packet result;
  result.kind = PacketKind::kResult;
  result.secret = KeyedHash(r.key, "raffle league secret\n" + r.cfg.league + "\n" + std::to_string(r.ls.round));
  result.listHash = LeagueListHash(list);
  for (const PacketMember& m : r.ls.members) {
    int64_t n = 0;
    for (const PacketTicket& t : list) n += t.board == m.board;
    // Counted from the list itself, not from the books, because members compare these numbers with
    // the list.
    result.counted.push_back({m.board, n});
    const LinkBook& b = BookOf(r.ls, m.board);
    if (!b.finalContribution.empty() && m.board != r.cfg.board) result.contributions.push_back({m.board, b.finalContribution});
    else if (m.board != r.cfg.board) Log(r, m.board + "'s final is missing at the draw: drawn without its late sales");
  }
  std::string seed = LeagueSeed(r.cfg.league, r.ls.round, result.secret, result.listHash, result.contributions);
  LeagueDrawOutcome drawn = DrawLeague(r.ls.round, list, seed);
  result.winners = drawn.winners;
  result.tickets = list;
  result.round = r.ls.round;
  for (const LeagueLink& l : r.cfg.links) Send(r, l.board, result);
  // The hub's own board: its tickets not counted are none (it counts them itself).
  ApplyResult(r, result, {});
  r.ls.final = true;
  Resends(r);
  Finish(r, streams);
  streams.out << "round: " << result.round << "\n" << "tickets drawn from: " << list.size() << "\n";
  for (size_t i = 0; i < 3; ++i) {
    if (i < result.winners.size()) {
      streams.out << "winner " << i + 1 << ": " << result.winners[i].name << " (" << result.winners[i].board << ")\n"
                  << "ticket " << i + 1 << ": " << result.winners[i].code << "\n";
    } else {
      streams.out << "winner " << i + 1 << ": " << kNobody << "\n" << "ticket " << i + 1 << ": " << kNoTicket << "\n";
    }
  }
  return 0;
}

int LeagueStatus(int64_t now, const LeagueStreams& streams) {
  LeagueConfig cfg = ReadLeagueConfig(kLeagueConfigFile);
  LeagueState st;
  LinkState ls;
  {
    // The lock is held just for the two reads, so both files are of the same commit, and printing
    // keeps no caller waiting.
    RoundLockHeld held;
    st = ReadLeagueState(kLeagueStateFile);
    ls = ReadLinkState(kLeagueLinksFile);
  }
  std::ostream& o = streams.out;
  o << "league: " << cfg.league << "\n"
    << "board: " << cfg.board << (cfg.hub ? " (hub)" : " (member)") << "\n"
    << "hub: " << cfg.hubBoard << "\n"
    << "round: " << st.round << "\n";
  if (st.round > 0) {
    // The first match wins: a drawn round is not overdue, and an overdue one is reported as such
    // although its sale is closed too.
    const char* state = RoundDrawn(st) ? "drawn" : ResultOverdue(st, now) ? "RESULT OVERDUE" : SaleState(st, now) == LeagueSale::kClosed ? "closed" : "open";
    o << "state: " << state << "\n"
      << "tickets in the round: " << st.total << "\n"
      << "tickets per caller: " << st.perCaller << "\n"
      << "close: " << UtcText(st.close) << " UTC\n"
      << "result due: " << UtcText(st.close + st.graceMinutes * 60) << " UTC\n"
      << "league tickets left: " << st.leagueLeft << "\n"
      << "board tickets left: " << BoardTicketsLeft(st) << "\n"
      << "board tickets sent: " << ls.sent << "\n"
      << "last heard from the hub: " << (st.heard == kNoTime ? std::string("never") : UtcText(st.heard) + " UTC") << "\n";
    if (cfg.hub) {
      for (const LinkBook& b : ls.links)
        o << "board " << b.board << ": " << b.counted << " counted, final " << (b.finalContribution.empty() ? "no" : "yes")
          << "\n";
    } else if (st.standings.at != kNoTime) {
      o << "the hub's standings: " << st.standings.sold << " tickets counted as of " << UtcText(st.standings.at)
        << " UTC\n";
      for (const BoardCount& c : st.standings.boards) o << "board " << c.board << ": " << c.count << " counted by the hub\n";
    }
  }
  if (st.result.round > 0) {
    o << "last result: round " << st.result.round << "\n";
    for (int i = 0; i < 3; ++i)
      o << "winner " << i + 1 << ": " << st.result.winners[i].name << " (" << st.result.winners[i].board << ") "
        << st.result.winners[i].code << "\n";
  }
  if (st.refusedRound > 0) o << "REFUSED result of round " << st.refusedRound << ": " << st.refusedReason << "\n";
  // Refused packets (forged, altered, conflicting, stale) wait in their folder for the sysop;
  // the league's log has each one's reason.
  std::error_code ec;
  int64_t refused = 0;
  for (std::filesystem::directory_iterator it(kRefusedDir, ec), end; !ec && it != end; it.increment(ec)) ++refused;
  if (refused > 0) o << "packets refused: " << refused << " (in " << kRefusedDir << "/, reasons in " << cfg.logFile << ")\n";
  return 0;
}
