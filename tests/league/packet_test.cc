/*
 * Tests the signed packets that boards send each other, and the key files they are signed with.
 * PacketText writes a Packet as lines and signs them; ParsePacket checks the signature with the
 * key it is given, then reads the lines and returns either a packet or a refusal. Samples of the
 * packet kinds go through both and must come back equal. Faulty packets come in two sorts: those
 * whose signature fails, and those edited and signed again, so that the checks on the lines are
 * reached.
 */
#include "league/packet.h"

#include <gtest/gtest.h>

#include "league/league_text.h"
#include "common/data_file.h"
#include "tests/temp_dir.h"

namespace {

// Both keys are made as files and read back, so the tests sign with keys that have been through
// the key file's own format.
struct Keys {
  TempDir dir;
  BoardKey hub, member;
  Keys() {
    MakeBoardKey(dir / "hub.key");
    MakeBoardKey(dir / "m1.key");
    hub = ReadBoardKey(dir / "hub.key");
    member = ReadBoardKey(dir / "m1.key");
  }
};

Packet Sales() {
  Packet p;
  p.league = "cave";
  p.round = 3;
  p.kind = PacketKind::kSales;
  p.from = "m1";
  p.to = "hub";
  p.seq = 2;
  p.prev = std::string(32, '\x11');
  // These are the sender's own tickets, so their board stays empty and the line has only number
  // and name. sold may be higher than the number of tickets in the packet, here 5 against 2, but
  // not lower.
  p.tickets = {{7, "", "ANN LEE"}, {8, "", "BOB"}};
  p.sold = 5;
  return p;
}

// The text with the signature line written again for the edited body (as a member that
// means harm would make it).
std::string Resigned(const std::string& text, const BoardKey& key) {
  // The body runs through the end line, and the signature covers just these bytes. rfind takes the
  // last match, which is the signature line itself.
  std::string body = text.substr(0, text.rfind("signature "));
  return body + "signature " + HexOf(Sign(key, body)) + "\n";
}

}  // namespace

TEST(Packet, ASalesPacketIsWrittenByteForByteAndReadBack) {
  Keys k;
  std::string text = PacketText(Sales(), k.member);
  // The signature depends on the key made for this test, so only the text before it is compared
  // byte for byte.
  EXPECT_EQ(text.substr(0, text.rfind("signature ")),
            "raffle league packet 1\nleague cave\nround 3\nkind sales\nfrom m1\nto hub\nseq 2\nprev " +
                HexOf(std::string(32, '\x11')) + "\nticket 7 ANN%20LEE\nticket 8 BOB\nsold 5\nend\n");
  ReadPacket r = ParsePacket(text, k.member.publicKey);
  ASSERT_TRUE(r.packet) << r.refusal;
  EXPECT_EQ(*r.packet, Sales());
  // The hash leaves out the signature line: it is taken over the same bytes that were signed.
  EXPECT_EQ(r.hash, HashOf(text.substr(0, text.rfind("signature "))));
}

TEST(Packet, EveryKindRoundTrips) {
  Keys k;
  // Most of the packets below start as a copy of Sales() and clear what their kind doesn't carry.
  // The whole Packet is compared, so a field left set but not written would come back with its
  // default and fail the test.
  Packet open = Sales();
  open.kind = PacketKind::kOpen;
  open.tickets.clear();
  open.sold = 0;
  open.seq = 1;
  open.prev = std::string(32, '\0');
  open.total = 1000;
  open.perCaller = 5;
  open.close = 1798891200;
  open.graceMinutes = 30;
  open.commit = std::string(32, 'c');
  open.members = {{"hub", k.hub.publicKey}, {"m1", k.member.publicKey}};
  Packet grant = Sales();
  grant.kind = PacketKind::kGrant;
  grant.tickets.clear();
  grant.sold = 0;
  grant.blockStart = 50;
  grant.blockEnd = 100;
  grant.leagueLeft = 700;
  Packet final = Sales();
  final.kind = PacketKind::kFinal;
  final.contribution = std::string(32, 'r');
  Packet result = Sales();
  result.kind = PacketKind::kResult;
  result.sold = 0;
  result.secret = std::string(32, 's');
  result.listHash = std::string(32, 'l');
  // The counts fit the tickets below: one of hub and two of m1. In a result the tickets come from
  // several boards, so each names its own.
  result.counted = {{"hub", 1}, {"m1", 2}};
  result.contributions = {{"m1", std::string(32, 'r')}};
  result.winners = {{"m1", "ABCD1", "ANN LEE"}, {"hub", "BBBB2", "CID"}, {"m1", "CCCC3", "BOB"}};
  result.tickets = {{1, "hub", "CID"}, {7, "m1", "ANN LEE"}, {8, "m1", "BOB"}};
  Packet ack = Sales();
  ack.kind = PacketKind::kAck;
  ack.tickets.clear();
  ack.sold = 0;
  // An ack has no place in the numbered chain of packets, so its seq is 0 and its prev is all
  // zeros.
  ack.seq = 0;
  ack.prev = std::string(32, '\0');
  ack.upto = 4;
  ack.uptoHash = std::string(32, 'h');
  ack.leagueLeft = 3;
  Packet request = Sales();
  request.kind = PacketKind::kRequest;
  request.tickets.clear();
  request.sold = 0;
  request.granted = 100;
  request.used = 80;
  // Every packet here is from m1 and signed with its key, open and grant too: ParsePacket judges
  // the form and the signature, not whether this board may send such a kind.
  for (const Packet& p : {open, grant, final, result, ack, request}) {
    ReadPacket r = ParsePacket(PacketText(p, k.member), k.member.publicKey);
    ASSERT_TRUE(r.packet) << PacketKindName(p.kind) << ": " << r.refusal;
    EXPECT_EQ(*r.packet, p) << PacketKindName(p.kind);
  }
}

Packet Standings() {
  Packet p;
  p.league = "cave";
  p.round = 3;
  p.kind = PacketKind::kStandings;
  p.from = "hub";
  p.to = "m1";
  p.sold = 9;
  p.at = 1798891200;
  p.leagueLeft = 991;
  // The counts must add up to sold: 2 + 7 + 0 = 9. A board that sold nothing is listed all the
  // same.
  p.counted = {{"hub", 2}, {"m1", 7}, {"m2", 0}};
  return p;
}

TEST(Packet, AStandingsPacketIsWrittenByteForByteAndReadBack) {
  Keys k;
  std::string text = PacketText(Standings(), k.hub);
  EXPECT_EQ(text.substr(0, text.rfind("signature ")),
            "raffle league packet 1\nleague cave\nround 3\nkind standings\nfrom hub\nto m1\nseq 0\nprev " +
                std::string(64, '0') +
                "\nsold 9\nat 2027-01-02 12:00:00\nleague-left 991\ncounted hub 2\ncounted m1 7\ncounted m2 0\nend\n");
  ReadPacket r = ParsePacket(text, k.hub.publicKey);
  ASSERT_TRUE(r.packet) << r.refusal;
  EXPECT_EQ(*r.packet, Standings());
  EXPECT_FALSE(ParsePacket(text, k.member.publicKey).packet) << "signed by the hub, checked with another key";
}

TEST(Packet, StandingsThatDoNotAddUpAreRefused) {
  Keys k;
  std::string text = PacketText(Standings(), k.hub);
  // The edited text is signed again, as the old signature would fail first and the rule under test
  // would not be reached.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return Resigned(t, k.hub);
  };
  struct Case {
    std::string bytes, refusal;
  } cases[] = {
      {with("sold 9", "sold 10"), "line 14: the boards' counts do not add up to sold"},
      {with("counted m2 0", "counted m1 0"), "line 14: a board counted twice"},
      {with("seq 0", "seq 1"), "line 8: a standings has seq 0"},
      {with("at 2027-01-02 12:00:00", "at noon"), "line 10: a time must be YYYY-MM-DD HH:MM:SS"},
      {with("counted m1 7\n", ""), "line 13: the boards' counts do not add up to sold"},
  };
  for (const Case& c : cases) {
    ReadPacket r = ParsePacket(c.bytes, k.hub.publicKey);
    EXPECT_FALSE(r.packet);
    EXPECT_EQ(r.refusal, c.refusal);
  }
}

TEST(Packet, ForgedAlteredAndCutPacketsAreRefusedBeforeTheirBodyIsRead) {
  Keys k;
  std::string text = PacketText(Sales(), k.member);
  std::string altered = text;
  // One letter is changed and the signature is kept, so it no longer fits the body.
  altered[altered.find("BOB")] = 'R';
  struct Case {
    std::string bytes, key, refusal;
  } cases[] = {
      {text, k.hub.publicKey, "the signature does not check with the key of the link it came from"},
      {altered, k.member.publicKey, "the signature does not check with the key of the link it came from"},
      {text.substr(0, text.size() - 1), k.member.publicKey, "the signature line is malformed (or the packet cut short)"},
      {text.substr(0, text.size() / 2), k.member.publicKey, "not a league packet (or cut short)"},
      {"", k.member.publicKey, "not a league packet (or cut short)"},
  };
  // Without its final line break the signature line is malformed. Half the text has lost that line
  // altogether, and so it is refused as no packet at all, like the empty one.
  for (const Case& c : cases) {
    ReadPacket r = ParsePacket(c.bytes, c.key);
    EXPECT_FALSE(r.packet);
    EXPECT_EQ(r.refusal, c.refusal);
  }
}

TEST(Packet, SignedButMalformedPacketsAreRefusedWithTheirLine) {
  Keys k;
  std::string text = PacketText(Sales(), k.member);
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return Resigned(t, k.member);
  };
  struct Case {
    std::string bytes, refusal;
  } cases[] = {
      {with("kind sales", "kind gift"), "line 4: unknown kind 'gift'"},
      {with("seq 2", "seq 0"), "line 8: a packet's seq starts at 1"},
      {with("ticket 8 BOB", "ticket 8 B\"OB"), "line 10: a caller's name that no door writes"},
      {with("ticket 8 BOB", "ticket 100000000 BOB"), "line 10: '100000000' is not a whole number in range"},
      {with("sold 5", "sold 1"), "line 11: sold counts fewer tickets than the packet holds"},
      {with("from m1", "from m/1"), "line 5: 'm/1' is not a board's name"},
      {with("sold 5\n", "sold 5\nextra 1\n"), "line 12: unexpected lines before end"},
      {with("round 3", "round 0"), "line 3: round 0 is no round"},
  };
  for (const Case& c : cases) {
    ReadPacket r = ParsePacket(c.bytes, k.member.publicKey);
    EXPECT_FALSE(r.packet);
    EXPECT_EQ(r.refusal, c.refusal);
  }
}

TEST(BoardKey, TheSecretKeyFileIsTheOwnersAloneAndNeverReplaced) {
  TempDir dir;
  std::string pub = MakeBoardKey(dir / "board.key");
  // The mode must be exactly 0600: the mask keeps all the read, write and execute bits, so one too
  // many fails as well as one missing.
  EXPECT_EQ(std::filesystem::status(dir / "board.key").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadBoardKey(dir / "board.key").publicKey, pub);
  std::string before = ReadBytes(dir / "board.key");
  // A second call must throw and leave the bytes as they are, since a replaced secret key could
  // not be had back.
  EXPECT_THROW(MakeBoardKey(dir / "board.key"), DataFileError);
  EXPECT_EQ(ReadBytes(dir / "board.key"), before);
  // One more read bit, for the group, is enough for ReadBoardKey to refuse the file.
  std::filesystem::permissions(dir / "board.key", std::filesystem::perms::group_read, std::filesystem::perm_options::add);
  try {
    ReadBoardKey(dir / "board.key");
    // Reached only if the read did not throw, which would otherwise pass without a check.
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    // The / binds tighter than the +, so the message is joined to the full path.
    EXPECT_EQ(std::string(e.what()), dir / "board.key" + ": the secret key is readable by others (chmod 600 it)");
  }
}
