/*
 * Writes league packets as signed text and reads them back. PacketText puts out a common header, a
 * body that depends on the kind, an end line and a signature over all of that. ParsePacket checks
 * size, framing and signature before it reads the content through Body, a cursor over the lines. A
 * failed check in the content throws Refused, which ParsePacket catches, so its caller gets a
 * packet or the reason for its refusal. The body's line order is fixed twice, in ParseBody and in
 * PacketText, and the two must be changed together.
 */
#include "league/packet.h"

#include <iterator>
#include <set>

#include "league/league_text.h"
#include "league/ticket_code.h"

namespace {

constexpr const char* kFirstLine = "raffle league packet 1";
// Bounds the member, counted and contribution lists separately. The tests come after the push, so
// 1000 entries pass and the 1001st is refused.
constexpr size_t kMaxMembers = 1000;
// Measured on the decoded name: 200 bytes that all need escaping make a word of 600 characters.
constexpr size_t kMaxNameBytes = 200;

// Indexed by the numeric value of PacketKind, and the parser casts an index back to a kind, so the
// order here must be that of the enum.
const char* const kKindNames[] = {"open",     "grant", "request", "sales", "final",
                                  "result",   "ack",   "ping",    "pong",  "standings"};

// Kept by nobody and outside any link's sequence: seq 0, no previous packet.
bool Unsequenced(PacketKind k) {
  return k == PacketKind::kAck || k == PacketKind::kPing || k == PacketKind::kPong || k == PacketKind::kStandings;
}

std::string N(int64_t v) { return std::to_string(v); }

// A caller's name as the door stores it: it must fit a sold.dat line.
bool ValidCallerName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (char c : name)
    if (c == '"' || c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// Thrown by Body's checks and the parse functions, and caught in ParsePacket, so it does not leave
// this code.
struct Refused {
  std::string why;
};

// The lines are views into the packet's bytes, which must stay alive while parsing. `at` is the
// next line to read and moves on only when a line was taken; `taken` stays on the line under
// examination, so a value rejected later is still reported against its own line.
struct Body {
  std::vector<std::string_view> lines;
  size_t at = 0;
  size_t taken = 0;  // the line a failure is about: the one taken last

  [[noreturn]] void Fail(const std::string& why) const {
    throw Refused{"line " + std::to_string(taken + 1) + ": " + why};
  }
  // Looks ahead without taking the line, which is how repeated and optional lines are found. The
  // blank after the key is required, so a longer word that merely begins with the key does not
  // match.
  bool Next(std::string_view key) const {
    if (at >= lines.size()) return false;
    std::string_view l = lines[at];
    return l.size() > key.size() && l.substr(0, key.size()) == key && l[key.size()] == ' ';
  }
  // Takes the next line if it has this key and exactly this many values, and returns the values
  // without the key, so w[0] is the first value. Words never returns an empty list, which makes
  // (*w)[0] valid.
  std::vector<std::string_view> Take(const char* key, size_t values) {
    taken = at;
    if (at >= lines.size()) Fail(std::string("the packet ends before its ") + key + " line");
    auto w = Words(lines[at]);
    if (!w || (*w)[0] != key || w->size() != values + 1)
      Fail(std::string("expected ") + key + " and " + std::to_string(values) + " value(s)");
    w->erase(w->begin());
    ++at;
    return *w;
  }
  int64_t Num(std::string_view w, int64_t limit) const {
    auto v = Count(w, limit);
    // The quoted value is cut to 40 characters, so a huge word can't swell the message.
    if (!v) Fail("'" + std::string(w.substr(0, 40)) + "' is not a whole number in range");
    return *v;
  }
  int64_t TakeNum(const char* key, int64_t limit) { return Num(Take(key, 1)[0], limit); }
  std::string Board(std::string_view w) const {
    if (!ValidBoardName(w)) Fail("'" + std::string(w.substr(0, 40)) + "' is not a board's name");
    return std::string(w);
  }
  std::string Hash(std::string_view w) const {
    auto h = BytesOfHex(w, kHashSize);
    if (!h) Fail("a hash must be 64 lower-case hex digits");
    return *h;
  }
  std::string TakeHash(const char* key) { return Hash(Take(key, 1)[0]); }
  std::string Name(std::string_view w) const {
    auto t = TextOfWord(w);
    if (!t || !ValidCallerName(*t)) Fail("a caller's name that no door writes");
    return *t;
  }
  // A time holds a blank and would count as two values in Take, so this one compares the key
  // itself and hands the whole rest of the line to UtcOfText.
  int64_t TakeTime(const char* key) {
    std::string k = std::string(key) + " ";
    taken = at;
    if (at >= lines.size() || !lines[at].starts_with(k)) Fail(std::string("expected ") + key + " and a time");
    auto t = UtcOfText(lines[at].substr(k.size()));
    if (!t) Fail("a time must be YYYY-MM-DD HH:MM:SS");
    ++at;
    return *t;
  }
};

void ParseTickets(Body& b, Packet& p, bool withBoard) {
  while (b.Next("ticket")) {
    auto w = b.Take("ticket", withBoard ? 3 : 2);
    PacketTicket t;
    // Numbers start at 0, so the highest is one less than the limit.
    t.number = b.Num(w[0], kMaxLeagueTickets - 1);
    if (withBoard) t.board = b.Board(w[1]);
    t.name = b.Name(w[withBoard ? 2 : 1]);
    // Only the list with boards must ascend: after number 7, another 7 or a 5 is refused. Without
    // boards the order is not checked here.
    if (!p.tickets.empty() && withBoard && t.number <= p.tickets.back().number)
      b.Fail("the league's list must be sorted by ticket number, each number once");
    p.tickets.push_back(std::move(t));
  }
}

// `counted BOARD N` lines; with `once`, each board at most once.
void ParseCounted(Body& b, Packet& p, bool once) {
  // Stays empty unless `once` is set, as the test below stops before the insert.
  std::set<std::string> seen;
  while (b.Next("counted")) {
    auto w = b.Take("counted", 2);
    p.counted.push_back({b.Board(w[0]), b.Num(w[1], kMaxLeagueTickets)});
    if (p.counted.size() > kMaxMembers) b.Fail("too many boards");
    if (once && !seen.insert(p.counted.back().board).second) b.Fail("a board counted twice");
  }
}

// Reads the lines of one kind in the order PacketText writes them. A loop over repeated lines ends
// at the first line with another key, which the next Take must then match or the final check for
// end refuses.
void ParseBody(Body& b, Packet& p) {
  switch (p.kind) {
    case PacketKind::kOpen:
      p.total = b.TakeNum("total", kMaxLeagueTickets);
      p.perCaller = b.TakeNum("per-caller", kMaxLeagueTickets);
      p.close = b.TakeTime("close");
      p.graceMinutes = b.TakeNum("grace-minutes", 100000);
      p.commit = b.TakeHash("commit");
      while (b.Next("member")) {
        auto w = b.Take("member", 2);
        auto key = BytesOfHex(w[1], kPublicKeySize);
        if (!key) b.Fail("a member's key must be 64 lower-case hex digits");
        p.members.push_back({b.Board(w[0]), *key});
        if (p.members.size() > kMaxMembers) b.Fail("too many members");
      }
      break;
    case PacketKind::kGrant: {
      auto w = b.Take("block", 2);
      p.blockStart = b.Num(w[0], kMaxLeagueTickets);
      p.blockEnd = b.Num(w[1], kMaxLeagueTickets);
      // The end is one past the last number: 100 101 grants the single number 100, and 100 100 is
      // refused as empty.
      if (p.blockEnd <= p.blockStart) b.Fail("a block holds one number or more");
      p.leagueLeft = b.TakeNum("league-left", kMaxLeagueTickets);
      break;
    }
    case PacketKind::kRequest:
      p.granted = b.TakeNum("granted", kMaxLeagueTickets);
      // The number granted is the limit for used, so it has to be read first: with granted 50,
      // used 51 is refused.
      p.used = b.TakeNum("used", p.granted);
      break;
    case PacketKind::kSales:
    case PacketKind::kFinal:
      ParseTickets(b, p, false);
      p.sold = b.TakeNum("sold", kMaxLeagueTickets);
      // sold may be larger than the list in this packet but not smaller: three tickets with sold 2
      // are refused.
      if (p.sold < static_cast<int64_t>(p.tickets.size())) b.Fail("sold counts fewer tickets than the packet holds");
      if (p.kind == PacketKind::kFinal) p.contribution = b.TakeHash("contribution");
      break;
    case PacketKind::kResult:
      p.secret = b.TakeHash("secret");
      p.listHash = b.TakeHash("list");
      ParseCounted(b, p, false);
      while (b.Next("contribution")) {
        auto w = b.Take("contribution", 2);
        p.contributions.push_back({b.Board(w[0]), b.Hash(w[1])});
        if (p.contributions.size() > kMaxMembers) b.Fail("too many boards");
      }
      // Stops after three places; a fourth winner line stays unread and is refused by the check
      // for end in ParsePacket.
      for (int place = 1; place <= 3 && b.Next("winner"); ++place) {
        auto w = b.Take("winner", 4);
        if (b.Num(w[0], 3) != place) b.Fail("the winners must be places 1, 2 and 3 in order");
        auto code = TextOfWord(w[2]);
        if (!code) b.Fail("a winner's code is not a word");
        // An empty place passes too, since "-" is a valid board name, but its caller's name must
        // still not be empty.
        p.winners.push_back({b.Board(w[1]), *code, b.Name(w[3])});
      }
      if (!p.winners.empty() && p.winners.size() != 3) b.Fail("a result names three winners or none");
      ParseTickets(b, p, true);
      break;
    case PacketKind::kAck:
      p.upto = b.TakeNum("upto", kMaxLeagueTickets);
      p.uptoHash = b.TakeHash("hash");
      p.leagueLeft = b.TakeNum("league-left", kMaxLeagueTickets);
      break;
    case PacketKind::kPing:
    case PacketKind::kPong:
      p.nonce = b.TakeHash("nonce");
      break;
    case PacketKind::kStandings: {
      p.sold = b.TakeNum("sold", kMaxLeagueTickets);
      p.at = b.TakeTime("at");
      p.leagueLeft = b.TakeNum("league-left", kMaxLeagueTickets);
      ParseCounted(b, p, true);
      int64_t sum = 0;
      for (const BoardCount& c : p.counted) sum += c.count;
      // Counts of 12 and 30 need sold 42; with no counted line sold must be 0.
      if (sum != p.sold) b.Fail("the boards' counts do not add up to sold");
      break;
    }
  }
}

}  // namespace

const char* PacketKindName(PacketKind kind) { return kKindNames[static_cast<int>(kind)]; }

std::string PacketText(const Packet& p, const BoardKey& key) {
  std::string t = std::string(kFirstLine) + "\n";
  // ParsePacket takes these header lines in the same order, before it knows anything of the body.
  t += "league " + p.league + "\nround " + N(p.round) + "\nkind " + PacketKindName(p.kind) + "\nfrom " + p.from +
       "\nto " + p.to + "\nseq " + N(p.seq) + "\nprev " + HexOf(p.prev) + "\n";
  auto tickets = [&](bool withBoard) {
    for (const PacketTicket& k : p.tickets)
      t += "ticket " + N(k.number) + " " + (withBoard ? k.board + " " : "") + WordOfText(k.name) + "\n";
  };
  auto counted = [&] {
    for (const BoardCount& c : p.counted) t += "counted " + c.board + " " + N(c.count) + "\n";
  };
  switch (p.kind) {
    case PacketKind::kOpen:
      t += "total " + N(p.total) + "\nper-caller " + N(p.perCaller) + "\nclose " + UtcText(p.close) +
           "\ngrace-minutes " + N(p.graceMinutes) + "\ncommit " + HexOf(p.commit) + "\n";
      for (const PacketMember& m : p.members) t += "member " + m.board + " " + HexOf(m.publicKey) + "\n";
      break;
    case PacketKind::kGrant:
      t += "block " + N(p.blockStart) + " " + N(p.blockEnd) + "\nleague-left " + N(p.leagueLeft) + "\n";
      break;
    case PacketKind::kRequest:
      t += "granted " + N(p.granted) + "\nused " + N(p.used) + "\n";
      break;
    case PacketKind::kSales:
    case PacketKind::kFinal:
      // Tickets go before sold, because the parser's ticket loop needs a line with another key to
      // end on.
      tickets(false);
      t += "sold " + N(p.sold) + "\n";
      if (p.kind == PacketKind::kFinal) t += "contribution " + HexOf(p.contribution) + "\n";
      break;
    case PacketKind::kResult:
      t += "secret " + HexOf(p.secret) + "\nlist " + HexOf(p.listHash) + "\n";
      counted();
      for (const BoardHash& c : p.contributions) t += "contribution " + c.board + " " + HexOf(c.hash) + "\n";
      for (size_t i = 0; i < p.winners.size(); ++i)
        t += "winner " + N(static_cast<int64_t>(i + 1)) + " " + p.winners[i].board + " " + WordOfText(p.winners[i].code) +
             " " + WordOfText(p.winners[i].name) + "\n";
      tickets(true);
      break;
    case PacketKind::kAck:
      t += "upto " + N(p.upto) + "\nhash " + HexOf(p.uptoHash) + "\nleague-left " + N(p.leagueLeft) + "\n";
      break;
    case PacketKind::kPing:
    case PacketKind::kPong:
      t += "nonce " + HexOf(p.nonce) + "\n";
      break;
    case PacketKind::kStandings:
      t += "sold " + N(p.sold) + "\nat " + UtcText(p.at) + "\nleague-left " + N(p.leagueLeft) + "\n";
      counted();
      break;
  }
  // Added before signing, so the signature covers the end line as well; ParsePacket cuts out the
  // same stretch of bytes to check it.
  t += "end\n";
  return t + "signature " + HexOf(Sign(key, t)) + "\n";
}

ReadPacket ParsePacket(std::string_view bytes, std::string_view senderKey) {
  ReadPacket out;
  if (static_cast<int64_t>(bytes.size()) > kMaxPacketBytes) {
    out.refusal = "larger than a packet can be";
    return out;
  }
  // The signature first: nothing of an unsigned or altered packet is looked at further.
  constexpr std::string_view kSigLine = "end\nsignature ";
  // Searches from the back for the last such pair of lines. The byte before it must be a line
  // feed, so that "end" is a whole line and not the tail of a longer one.
  size_t sigAt = bytes.rfind(kSigLine);
  if (!bytes.starts_with(std::string(kFirstLine) + "\n") || sigAt == std::string_view::npos ||
      (sigAt != 0 && bytes[sigAt - 1] != '\n')) {
    out.refusal = "not a league packet (or cut short)";
    return out;
  }
  // The 4 is the length of "end\n": the signed part keeps it, and the rest begins at "signature ".
  std::string_view signedPart = bytes.substr(0, sigAt + 4);
  std::string_view sigLine = bytes.substr(sigAt + 4);
  // The 10 is the length of "signature " and the 1 the final line feed. The size must match
  // exactly, so nothing can follow the signature.
  auto sig = sigLine.size() == 10 + 2 * kSignatureSize + 1 && sigLine.back() == '\n'
                 ? BytesOfHex(sigLine.substr(10, 2 * kSignatureSize), kSignatureSize)
                 : std::nullopt;
  if (!sig) {
    out.refusal = "the signature line is malformed (or the packet cut short)";
    return out;
  }
  if (!SignatureChecks(senderKey, signedPart, *sig)) {
    out.refusal = "the signature does not check with the key of the link it came from";
    return out;
  }
  // The signature line is not part of the hash. As this is set before the content is read, a
  // packet refused further down still carries its hash.
  out.hash = HashOf(signedPart);
  try {
    Body b;
    // With the last line feed kept, the split would add an empty line after end, and the check for
    // end would fail.
    std::string_view rest = signedPart.substr(0, signedPart.size() - 1);  // without the last LF
    size_t start = 0;
    while (true) {
      size_t lf = rest.find('\n', start);
      b.lines.push_back(rest.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
      if (lf == std::string_view::npos) break;
      start = lf + 1;
    }
    b.at = 1;
    Packet p;
    std::string_view league = b.Take("league", 1)[0];
    if (!ValidBoardName(league)) b.Fail("the league's name is not a name");
    p.league = std::string(league);
    p.round = b.TakeNum("round", INT64_MAX);
    // Whether round 0 is allowed depends on the kind, which comes a line later; the position is
    // kept so that the refusal names the round's line.
    size_t roundLine = b.taken;
    std::string_view kind = b.Take("kind", 1)[0];
    bool known = false;
    for (size_t k = 0; k < std::size(kKindNames); ++k)
      if (kind == kKindNames[k]) {
        p.kind = static_cast<PacketKind>(k);
        known = true;
      }
    if (!known) b.Fail("unknown kind '" + std::string(kind.substr(0, 40)) + "'");
    if (p.round == 0 && p.kind != PacketKind::kPing && p.kind != PacketKind::kPong) {
      b.taken = roundLine;
      b.Fail("round 0 is no round");
    }
    p.from = b.Board(b.Take("from", 1)[0]);
    p.to = b.Board(b.Take("to", 1)[0]);
    p.seq = b.TakeNum("seq", INT64_MAX);
    p.prev = b.TakeHash("prev");
    // True for all the unsequenced kinds, not for acks alone. Such a packet must have seq 0 and
    // the others must not: sales with seq 0 and a ping with seq 3 are both refused.
    bool ack = Unsequenced(p.kind);
    if (ack != (p.seq == 0))
      b.Fail(!ack ? std::string("a packet's seq starts at 1")
                  : (p.kind == PacketKind::kAck ? std::string("an ack") : "a " + std::string(PacketKindName(p.kind))) +
                        " has seq 0");
    // For seq 2 and up prev is only read here, not compared with the hash of an earlier packet.
    if ((ack || p.seq == 1) && p.prev != std::string(kHashSize, '\0')) b.Fail("the first packet has no previous one");
    ParseBody(b, p);
    // Points the failure at the first line the body left unread.
    b.taken = b.at;
    // Exactly one line may remain: of 12 lines, at must be 11. The size is compared first, which
    // keeps the index in range.
    if (b.at + 1 != b.lines.size() || b.lines[b.at] != "end") b.Fail("unexpected lines before end");
    // Set only once all checks have passed, so a refusal never comes with a half-read packet.
    out.packet = std::move(p);
  } catch (const Refused& r) {
    out.refusal = r.why;
  }
  return out;
}
