// The mailer's self-test packets between two boards' folders (moved by hand here, as binkd
// moves them, name.1 copies included), the link's session password both ends make, the
// ping and pong packet forms, and the printed lines of a board's league.cfg.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "common/data_file.h"
#include "drawdesk/league_mailer.h"
#include "drawdesk/mailer_password.h"
#include "drawdesk/mailer_ping.h"
#include "league/board_key.h"
#include "league/league_text.h"
#include "league/packet.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A hub and one member that know each other's public key, plus a third key that belongs to neither
// link. Each board has its own in and out folder, and a test carries packets from one board's out
// folder to the other's in folder with Deliver.
struct Boards {
  TempDir dir;
  BoardKey hubKey, memberKey, otherKey;
  LeagueConfig hub, member;
  Boards() {
    // The key files must be made before they can be read back below; m1.key is also copied later
    // as a door's board.key.
    for (const char* name : {"hub.key", "m1.key", "other.key"}) MakeBoardKey(dir / name);
    hubKey = ReadBoardKey(dir / "hub.key");
    memberKey = ReadBoardKey(dir / "m1.key");
    otherKey = ReadBoardKey(dir / "other.key");
    for (const char* f : {"hub-in", "hub-out", "m1-in", "m1-out"}) fs::create_directory(dir / f);
    hub.league = member.league = "cave";
    hub.board = member.hubBoard = hub.hubBoard = "hub";
    member.board = "m1";
    hub.hub = true;
    // The link holds the other board's public key but this board's own folders. Swapping either
    // would make signatures fail or send packets to the wrong box.
    hub.links = {{.board = "m1", .publicKey = memberKey.publicKey, .inbound = dir / "hub-in", .outbound = dir / "hub-out"}};
    member.links = {{.board = "hub", .publicKey = hubKey.publicKey, .inbound = dir / "m1-in", .outbound = dir / "m1-out"}};
  }
  // binkd's delivery: every whole file of `from` into `to`, as name.1 when the name is taken.
  static void Deliver(const std::string& from, const std::string& to) {
    // Only whole files are moved, so a packet still being written would stay behind in the out
    // folder.
    for (const std::string& f : WholeFilesOf(from)) {
      fs::path target = fs::path(to) / fs::path(f).filename();
      if (fs::exists(target)) target += ".1";
      fs::rename(f, target);
    }
  }
  std::vector<std::string> Names(const char* folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / folder)) names.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST(MailerPassword, BothEndsMakeTheSameAndNobodyElse) {
  Boards b;
  // Each end combines its own secret key with the other's public key, so both reach the same
  // password without sending it.
  std::string atHub = LinkPassword("cave", b.hubKey.secret, b.memberKey.publicKey);
  EXPECT_EQ(atHub.size(), 24u);
  // These 32 characters include no blank, quote or '#', which a binkd line could not take.
  EXPECT_EQ(atHub.find_first_not_of("abcdefghijklmnopqrstuvwxyz234567"), std::string::npos);
  EXPECT_EQ(LinkPassword("cave", b.memberKey.secret, b.hubKey.publicKey), atHub);
  // The league name goes into the password, so the same two boards get another one in another
  // league.
  EXPECT_NE(LinkPassword("lake", b.memberKey.secret, b.hubKey.publicKey), atHub);
  EXPECT_NE(LinkPassword("cave", b.otherKey.secret, b.hubKey.publicKey), atHub);
  // A public key of 31 bytes instead of 32 gives an empty password, not an exception.
  EXPECT_EQ(LinkPassword("cave", b.hubKey.secret, std::string(31, 'x')), "");
}

TEST(MailerPing, ThereAndBackAsBinkdMovesThem) {
  Boards b;
  // This packet and the partial file below must survive the answering, which may take nothing but
  // pings out of the box.
  WriteBytes(b.dir / "hub-in/m1-3-7.lpk", "a sales packet for the exchange");
  WriteBytes(b.dir / "hub-in/00a1b2c3.hr", "binkd's partial file");
  // SendPing returns the nonce of its ping, which is what FindPong later looks for in the pongs.
  std::string first = SendPing(b.member, b.memberKey, b.member.links[0]);
  std::string second = SendPing(b.member, b.memberKey, b.member.links[0]);
  EXPECT_EQ(b.Names("m1-out").size(), 2u) << "no dot-file left behind";
  Boards::Deliver(b.dir / "m1-out", b.dir / "hub-in");
  EXPECT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 2);
  EXPECT_EQ(b.Names("hub-in"), (std::vector<std::string>{"00a1b2c3.hr", "m1-3-7.lpk"}));
  // Answered pings were removed from the box, so a second run finds nothing to answer.
  EXPECT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 0);
  Boards::Deliver(b.dir / "hub-out", b.dir / "m1-in");
  // An unknown nonce matches neither pong and leaves both in place for the two lookups that
  // follow.
  EXPECT_EQ(FindPong(b.member.links[0], RandomBytes(32)), PongSeen::kNone);
  // The later ping is looked up first to show that the order does not matter. A pong that is found
  // is taken out of the box, which is why the box is empty after both.
  EXPECT_EQ(FindPong(b.member.links[0], second), PongSeen::kFound);
  EXPECT_EQ(FindPong(b.member.links[0], first), PongSeen::kFound);
  EXPECT_EQ(b.Names("m1-in"), std::vector<std::string>{});

  // A pong nobody took: left while a self-test may still wait for it, removed after.
  SendPing(b.member, b.memberKey, b.member.links[0]);
  Boards::Deliver(b.dir / "m1-out", b.dir / "hub-in");
  ASSERT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 1);
  Boards::Deliver(b.dir / "hub-out", b.dir / "m1-in");
  ASSERT_EQ(b.Names("m1-in").size(), 1u);
  // A pong is not itself answered, so the count is 0; the same call also clears out old pongs.
  EXPECT_EQ(AnswerPings(b.member, b.memberKey, b.member.links[0]), 0);
  ASSERT_EQ(b.Names("m1-in").size(), 1u) << "a fresh pong waits for its self-test";
  // The pong's age is read from the file's time, so it is set back to a minute past the longest
  // self-test instead of waiting.
  fs::last_write_time(b.dir / ("m1-in/" + b.Names("m1-in")[0]),
                      fs::file_time_type::clock::now() - std::chrono::seconds(kLongestSelfTest + 60));
  AnswerPings(b.member, b.memberKey, b.member.links[0]);
  EXPECT_EQ(b.Names("m1-in"), std::vector<std::string>{});

  // A ping that arrived twice (name.1) is answered twice: a pong is harmless.
  SendPing(b.member, b.memberKey, b.member.links[0]);
  // The copy is put in the hub's box under the .1 name first, and the original follows under its
  // own name.
  fs::copy(b.dir / ("m1-out/" + b.Names("m1-out")[0]), b.dir / ("hub-in/" + b.Names("m1-out")[0] + ".1"));
  Boards::Deliver(b.dir / "m1-out", b.dir / "hub-in");
  EXPECT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 2);
}

TEST(MailerPing, KeysThatDoNotCheck) {
  Boards b;
  // A ping signed with another key than the link's: left for the exchange to refuse and log.
  LeagueConfig stranger = b.member;
  // The packet still says it comes from m1; only the signing key is wrong.
  SendPing(stranger, b.otherKey, stranger.links[0]);
  Boards::Deliver(b.dir / "m1-out", b.dir / "hub-in");
  EXPECT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 0);
  EXPECT_EQ(b.Names("hub-in").size(), 1u);
  // Cleared by hand so that the next part starts without the refused ping.
  fs::remove(b.dir / ("hub-in/" + b.Names("hub-in")[0]));

  // The member's league.cfg holds a wrong key for the hub: the pong comes, and says so.
  std::string nonce = SendPing(b.member, b.memberKey, b.member.links[0]);
  Boards::Deliver(b.dir / "m1-out", b.dir / "hub-in");
  ASSERT_EQ(AnswerPings(b.hub, b.hubKey, b.hub.links[0]), 1);
  Boards::Deliver(b.dir / "hub-out", b.dir / "m1-in");
  LeagueLink wrong = b.member.links[0];
  wrong.publicKey = b.otherKey.publicKey;
  // The hub's own link is correct, so it answers. The pong carries the right nonce but fails
  // against the wrong key, and that result is kept apart from kNone so a wrong key is not mistaken
  // for a missing answer.
  EXPECT_EQ(FindPong(wrong, nonce), PongSeen::kBadSignature);
  EXPECT_EQ(b.Names("m1-in").size(), 1u) << "left for the exchange to refuse and log";
}

TEST(MailerPing, PacketForms) {
  Boards b;
  Packet ping;
  ping.league = "cave";
  ping.kind = PacketKind::kPing;
  ping.from = "m1";
  ping.to = "hub";
  ping.nonce = std::string(32, 'n');
  std::string text = PacketText(ping, b.memberKey);
  // The text is compared up to the signature line, which differs with each newly made key. Round,
  // seq and prev were not set above and come out as zeros.
  EXPECT_EQ(text.substr(0, text.rfind("signature ")),
            "raffle league packet 1\nleague cave\nround 0\nkind ping\nfrom m1\nto hub\nseq 0\nprev " +
                HexOf(std::string(32, '\0')) + "\nnonce " + HexOf(ping.nonce) + "\nend\n");
  ReadPacket r = ParsePacket(text, b.memberKey.publicKey);
  ASSERT_TRUE(r.packet) << r.refusal;
  EXPECT_EQ(*r.packet, ping);
  // Signs the altered text afresh. With the old signature the packet could be refused for that
  // alone, and the rule on its content would not be reached.
  auto resigned = [&](std::string t) {
    std::string body = t.substr(0, t.rfind("signature "));
    return body + "signature " + HexOf(Sign(b.memberKey, body)) + "\n";
  };
  std::string seq1 = text;
  seq1.replace(seq1.find("seq 0"), 5, "seq 1");
  EXPECT_EQ(ParsePacket(resigned(seq1), b.memberKey.publicKey).refusal, "line 8: a ping has seq 0");
  std::string sales = text;
  sales.replace(sales.find("kind ping"), 9, "kind sales");
  // Round 0 is accepted for a ping but not for sales, so changing only the kind makes the round
  // line the one refused.
  EXPECT_EQ(ParsePacket(resigned(sales), b.memberKey.publicKey).refusal, "line 3: round 0 is no round");
}

TEST(LeagueMailer, PrintsTheLinesOfLeagueCfg) {
  Boards b;
  // The door directory becomes the working directory, where the mailer finds league.cfg and
  // board.key by their plain names.
  TempDir door(true);
  fs::copy(b.dir / "m1.key", "board.key");
  // The box paths are relative here, and there is no mail line yet, which the first run must
  // refuse.
  WriteBytes("league.cfg", "raffle league 1\nleague cave\nboard m1\nrole member\nhub hub " + HexOf(b.hubKey.publicKey) +
                               "\ninbound hub in/hub\noutbound hub out/hub\naddress 1:100/2\n");
  std::ostringstream out, err;
  try {
    RunLeagueMailer(false, 30, out, err);
    ADD_FAILURE() << "printed without the hub's mail line";
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(), "league.cfg: hub needs a mail line (its FTN address and host)");
  }
  AppendToFile("league.cfg", "mail hub 1:100/1 hub.example.org\n");
  EXPECT_EQ(RunLeagueMailer(false, 30, out, err), 0);
  std::string password = LinkPassword("cave", b.memberKey.secret, b.hubKey.publicKey);
  // The relative boxes come out as full paths under the door directory, since binkd need not run
  // from there. The search starts at a line break, so the node line must match from its beginning.
  EXPECT_NE(out.str().find("\nnode 1:100/1 -md hub.example.org " + password + " c " + door.path + "/out/hub " +
                           door.path + "/in/hub\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(err.str(), "");
}
