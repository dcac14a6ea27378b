/*
 * Keeps the exchange's record of a league round as text: ParseLinkState rebuilds a LinkState from
 * keyed lines, and LinkStateText writes them in an order the parser takes. Lines about one link
 * belong to the latest link line before them, so their order matters. StartLinkRound turns the
 * current packet records into the past ones, while BookOf, LastInHash and LastOutHash find a
 * link's book and the ends of its two packet chains.
 */
#include "league/link_state.h"

#include "common/data_file.h"
#include "common/text.h"
#include "league/league_text.h"

namespace {

constexpr const char* kFirstLine = "raffle league links 1";

}  // namespace

LinkState ReadLinkState(const std::string& file) {
  if (DataFileSize(file) < 0) return LinkState{};
  return ParseLinkState(file, ReadDataFile(file));
}

LinkState ParseLinkState(const std::string& file, std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  int line = 0;
  // Throws and so never returns; the code after a failed check relies on that when it dereferences
  // an optional or indexes v. It sees `line` by reference, which the loop keeps at the 1-based
  // number of the current line.
  auto fail = [&](const std::string& why) { throw DataFileError(file, line, why); };
  if (lines.empty() || lines[0] != kFirstLine) {
    line = 1;
    fail("the first line must be \"" + std::string(kFirstLine) + "\"");
  }
  LinkState s;
  LinkBook* book = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    line = static_cast<int>(i + 1);
    auto w = Words(lines[i]);
    if (!w) fail("a malformed line");
    const std::vector<std::string_view>& v = *w;
    // Index 0 is the key, so a line's values start at 1.
    auto num = [&](size_t at) {
      if (at >= v.size()) fail("a value is missing");
      auto n = Count(v[at]);
      if (!n) fail("'" + std::string(v[at]) + "' is not a whole number");
      return *n;
    };
    auto hash = [&](size_t at) {
      if (at >= v.size()) fail("a value is missing");
      auto h = BytesOfHex(v[at], kHashSize);
      if (!h) fail("a hash must be 64 lower-case hex digits");
      return *h;
    };
    auto expect = [&](size_t n) {
      if (v.size() != n + 1) fail(std::string(v[0]) + " takes " + std::to_string(n) + " value(s)");
    };
    std::string_view key = v[0];
    // A per-link key has to be listed here: the test below is what keeps its branch from using a
    // null book.
    bool perLink = key == "in" || key == "out" || key == "acked" || key == "asked" || key == "block" ||
                   key == "counted" || key == "finalin" || key == "told" || key == "past-in" || key == "past-out" ||
                   key == "past-acked";
    if (perLink && book == nullptr) fail(std::string(key) + " before any link line");
    if (key == "round") {
      // The comma runs expect before num, so a wrong number of values is reported first. A line
      // left out keeps the field's default, and one given twice keeps the later value.
      expect(1), s.round = num(1);
    } else if (key == "commit") {
      expect(1), s.commit = hash(1);
    } else if (key == "next") {
      expect(1), s.next = num(1);
    } else if (key == "packed") {
      expect(1), s.packed = num(1);
    } else if (key == "sent") {
      expect(1), s.sent = num(1);
    } else if (key == "final") {
      expect(1), s.final = num(1) == 1;
    } else if (key == "drawn") {
      expect(1), s.drawn = num(1) == 1;
    } else if (key == "past-round") {
      expect(1), s.pastRound = num(1);
    } else if (key == "past-in") {
      expect(2), book->pastIn.push_back({num(1), hash(2)});
    } else if (key == "past-out") {
      expect(4), book->pastOut.push_back({num(1), hash(2), num(3), num(4)});
    } else if (key == "past-acked") {
      expect(1), book->pastAcked = num(1);
    } else if (key == "member") {
      expect(2);
      auto k = BytesOfHex(v[2], kPublicKeySize);
      if (!ValidBoardName(v[1]) || !k) fail("a member line needs a board's name and its key");
      s.members.push_back({std::string(v[1]), *k});
    } else if (key == "link") {
      expect(1);
      if (!ValidBoardName(v[1])) fail("not a board's name");
      // push_back may move the vector's elements, so book is pointed at the new last one right
      // after it.
      s.links.push_back(LinkBook{});
      book = &s.links.back();
      book->board = std::string(v[1]);
    } else if (key == "in") {
      expect(2), book->in.push_back({num(1), hash(2)});
    } else if (key == "out") {
      expect(4), book->out.push_back({num(1), hash(2), num(3), num(4)});
    } else if (key == "acked") {
      expect(1), book->acked = num(1);
    } else if (key == "asked") {
      expect(1), book->asked = num(1);
    } else if (key == "block") {
      expect(2), book->blocks.push_back({num(1), num(2)});
    } else if (key == "counted") {
      expect(1), book->counted = num(1);
    } else if (key == "told") {
      expect(1), book->told = num(1);
    } else if (key == "finalin") {
      expect(1);
      // A hash has 64 digits, so "0" can't be one; it is kept as the empty string.
      book->finalContribution = v[1] == "0" ? "" : hash(1);
    } else {
      fail("unknown line '" + std::string(key) + "'");
    }
  }
  return s;
}

std::string LinkStateText(const LinkState& s) {
  auto n = [](int64_t v) { return std::to_string(v); };
  std::string t = std::string(kFirstLine) + "\n";
  t += "round " + n(s.round) + "\ncommit " + HexOf(s.commit) + "\nnext " + n(s.next) + "\npacked " + n(s.packed) +
       "\nsent " + n(s.sent) + "\nfinal " + (s.final ? "1" : "0") + "\ndrawn " + (s.drawn ? "1" : "0") + "\npast-round " + n(s.pastRound) + "\n";
  for (const PacketMember& m : s.members) t += "member " + m.board + " " + HexOf(m.publicKey) + "\n";
  // The link line leads its group, as the parser attaches what follows to it.
  for (const LinkBook& b : s.links) {
    t += "link " + b.board + "\n";
    for (const InRecord& r : b.in) t += "in " + n(r.seq) + " " + HexOf(r.hash) + "\n";
    for (const OutRecord& r : b.out)
      t += "out " + n(r.seq) + " " + HexOf(r.hash) + " " + n(r.posted) + " " + n(r.sent) + "\n";
    t += "acked " + n(b.acked) + "\nasked " + n(b.asked) + "\n";
    for (const TicketBlock& k : b.blocks) t += "block " + n(k.start) + " " + n(k.end) + "\n";
    t += "counted " + n(b.counted) + "\nfinalin " + (b.finalContribution.empty() ? "0" : HexOf(b.finalContribution)) + "\n";
    // Left out at 0, which the parser gives back as the field's default.
    if (b.told > 0) t += "told " + n(b.told) + "\n";
    for (const InRecord& r : b.pastIn) t += "past-in " + n(r.seq) + " " + HexOf(r.hash) + "\n";
    for (const OutRecord& r : b.pastOut)
      t += "past-out " + n(r.seq) + " " + HexOf(r.hash) + " " + n(r.posted) + " " + n(r.sent) + "\n";
    t += "past-acked " + n(b.pastAcked) + "\n";
  }
  return t;
}

// Builds the new state from blank, so whatever is not copied here is reset, members and commit
// included. Going from round 7 to 8 sets pastRound to 7 and makes each link's in and out its
// pastIn and pastOut, while the past records of round 6 are dropped. A second call straight after
// would replace the past records with empty ones.
void StartLinkRound(LinkState& state, int64_t round) {
  LinkState next;
  next.round = round;
  next.pastRound = state.round;
  for (const LinkBook& b : state.links) {
    LinkBook nb;
    nb.board = b.board;
    nb.pastIn = b.in;
    nb.pastOut = b.out;
    nb.pastAcked = b.acked;
    next.links.push_back(nb);
  }
  // Assigned last, because the loop above still reads state.links.
  state = next;
}

// Adding a book may move the others, so a reference from an earlier call must not be used after a
// call that adds a board.
LinkBook& BookOf(LinkState& state, const std::string& board) {
  for (LinkBook& b : state.links)
    if (b.board == board) return b;
  state.links.push_back(LinkBook{});
  state.links.back().board = board;
  return state.links.back();
}

// The zeros are the previous hash that ParsePacket demands of a packet with seq 1. Otherwise the
// last record counts as the newest, so records must be appended in the order they were taken.
std::string LastInHash(const LinkBook& book) { return book.in.empty() ? std::string(kHashSize, '\0') : book.in.back().hash; }

std::string LastOutHash(const LinkBook& book) {
  return book.out.empty() ? std::string(kHashSize, '\0') : book.out.back().hash;
}
