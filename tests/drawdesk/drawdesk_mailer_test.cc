// The binkd lines of a league board byte for byte (hub and member), the fields a binkd line
// cannot take, and binkd's busy flags found by their age.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "drawdesk/mailer_busy.h"
#include "drawdesk/mailer_lines.h"
#include "tests/temp_dir.h"

namespace {

// m1 has no host and m2 has one, and m2's inbound path ends in a slash while m1's does not. The
// tests use these differences to show what a hub's lines ignore and how paths are joined.
MailerBoard Hub() {
  return {.league = "raffnet",
          .board = "hub",
          .address = "1:100/1",
          .hub = true,
          .exchange = "/usr/bin/drawdesk --dir /bbs/doors/raffle league exchange",
          .links = {{.board = "m1", .address = "1:100/2", .host = "", .password = "Pw1",
                     .inbound = "/bbs/league/in/m1", .outbound = "/bbs/league/out/m1"},
                    {.board = "m2", .address = "1:100/3", .host = "m2.example.org", .password = "Pw2",
                     .inbound = "/bbs/league/in/m2/", .outbound = "/bbs/league/out/m2"}}};
}

}  // namespace

TEST(MailerLines, HubAndMemberByteForByte) {
  EXPECT_EQ(BinkdLinesText(Hub()),
            "# League raffnet, board hub (1:100/1, the hub): binkd.cfg lines.\n"
            "# binkd.cfg must also say: address 1:100/1, and a domain line for its zone.\n"
            "# Files from a node without a password are destroyed: nothing unchecked reaches a box.\n"
            "skip unsecure !0 *\n"
            "# m1\n"
            "node 1:100/2 -md - Pw1 h /bbs/league/out/m1 /bbs/league/in/m1\n"
            "# m2\n"
            "node 1:100/3 -md - Pw2 h /bbs/league/out/m2 /bbs/league/in/m2/\n"
            "# The exchange runs after each session that brought a packet (it waits for the round's lock).\n"
            "exec \"/usr/bin/drawdesk --dir /bbs/doors/raffle league exchange\" /bbs/league/in/m1/*\n"
            "exec \"/usr/bin/drawdesk --dir /bbs/doors/raffle league exchange\" /bbs/league/in/m2/*\n");
  // A member names the hub's host, here with a port, and gets "c" where the hub's lines have "h".
  // With an empty exchange command the exec line and the remark above it are left out.
  MailerBoard member{.league = "raffnet",
                     .board = "m1",
                     .address = "1:100/2",
                     .hub = false,
                     .exchange = "",
                     .links = {{.board = "hub", .address = "1:100/1", .host = "hub.example.org:24554",
                                .password = "Pw1", .inbound = "/l/in", .outbound = "/l/out"}}};
  EXPECT_EQ(BinkdLinesText(member),
            "# League raffnet, board m1 (1:100/2, a member): binkd.cfg lines.\n"
            "# binkd.cfg must also say: address 1:100/2, and a domain line for its zone.\n"
            "# Files from a node without a password are destroyed: nothing unchecked reaches a box.\n"
            "skip unsecure !0 *\n"
            "# hub\n"
            "node 1:100/1 -md hub.example.org:24554 Pw1 c /l/out /l/in\n");
  // An empty text means that the lines can be written. The empty exchange command is no problem
  // either.
  EXPECT_EQ(MailerLinesProblem(member), "");
  EXPECT_EQ(MailerLinesProblem(Hub()), "") << "the hub names no host, so a member's host is not read";
}

TEST(MailerLines, FieldsABinkdLineCannotTake) {
  struct {
    // A plain function pointer is enough because the lambdas capture nothing; each one spoils the
    // board it is given in one respect.
    void (*change)(MailerBoard&);
    std::string problem;
  } cases[] = {
      {[](MailerBoard& b) { b.address = ""; }, "this board's FTN address is missing"},
      {[](MailerBoard& b) { b.links[1].password = ""; }, "link m2: the password is missing"},
      {[](MailerBoard& b) { b.links[0].inbound = "/bbs/my league/in"; },
       "link m1: the inbound box '/bbs/my league/in' holds a blank, a quote or a '#', which a binkd line cannot take"},
      {[](MailerBoard& b) { b.links[0].outbound = "/x#y"; },
       "link m1: the outbound box '/x#y' holds a blank, a quote or a '#', which a binkd line cannot take"},
      {[](MailerBoard& b) { b.links[1].address = "1:100/3 x"; },
       "link m2: the FTN address '1:100/3 x' holds a blank, a quote or a '#', which a binkd line cannot take"},
      {[](MailerBoard& b) {
         // The board has to be a member for this case, because a hub's links are not checked for
         // their host.
         b.hub = false;
         b.links[0].host = "a b";
       },
       "link m1: the host 'a b' holds a blank, a quote or a '#', which a binkd line cannot take"},
      {[](MailerBoard& b) { b.exchange = "drawdesk --dir \"/x\""; },
       "the exchange command holds a quote, which binkd's exec line cannot take"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh valid board, so the one problem reported comes from its own
    // change and not from an earlier case.
    MailerBoard b = Hub();
    c.change(b);
    EXPECT_EQ(MailerLinesProblem(b), c.problem);
  }
}

TEST(MailerBusy, OldFlagsOnly) {
  namespace fs = std::filesystem;
  TempDir dir;
  // Ages a file by setting back its last write time, which is what the check goes by; the content
  // plays no part.
  auto make = [&](const std::string& name, int minutesAgo) {
    WriteBytes(dir / name, "123\n");
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  };
  make("00640001.bsy", 75);
  // One minute over the limit of 60, and in capitals: the ending is recognised in either case.
  make("00640002.CSY", 61);
  make("00640003.bsy", 5);    // a session under way
  make("00640004.dlo", 500);  // a poll request, no flag
  // Both old flags are reported, in order of name and with their age in whole minutes. The
  // five-minute flag may belong to a live session, and removing such a flag could let two sessions
  // handle the same files at once.
  EXPECT_EQ(StaleBusyFlags(dir.path, 60),
            (std::vector<std::string>{
                "binkd busy flag " + (dir / "00640001.bsy") +
                    " is 75 minutes old: a session was cut short, and binkd polls nobody of that address until it is "
                    "removed",
                "binkd busy flag " + (dir / "00640002.CSY") +
                    " is 61 minutes old: a session was cut short, and binkd polls nobody of that address until it is "
                    "removed"}));
  // A folder that cannot be read yields a message in the same list instead of an exception. An
  // empty list would look as if no flag were stale.
  EXPECT_EQ(StaleBusyFlags(dir / "gone", 60),
            std::vector<std::string>{"binkd's outbound folder " + (dir / "gone") +
                                     " cannot be read: No such file or directory"});
}
