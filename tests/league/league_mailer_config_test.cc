// league.cfg's mailer settings: read, written back only where given, and their mistakes.
#include <gtest/gtest.h>

#include "league/league_config.h"
#include "tests/data_errors.h"

namespace {

const std::string kKey(64, 'a');

std::string Member() {
  return "raffle league 1\nleague cave\nboard m1\nrole member\nhub hub " + kKey +
         "\ninbound hub /bbs/league/in/hub\noutbound hub /bbs/league/out/hub\n";
}

}  // namespace

TEST(LeagueMailerConfig, ReadAndWrittenBack) {
  // The poll command is the whole rest of its line, blanks included, while a mail line is split at
  // its blanks into board, address and host.
  LeagueConfig c = ParseLeagueConfig(
      "league.cfg", Member() + "address 1:100/2@fidonet\nmail hub 1:100/1 hub.example.org:24554\n"
                               "poll binkd -p -P 1:100/1 /bbs/binkd/binkd.cfg\nbusy-folder /bbs/binkd/outbound\n"
                               "busy-minutes 30\nmailer-log /bbs/binkd/binkd.log\n");
  EXPECT_EQ(c.mailAddress, "1:100/2@fidonet");
  EXPECT_EQ(c.mail, (std::vector<LeagueMail>{{.board = "hub", .address = "1:100/1", .host = "hub.example.org:24554"}}));
  EXPECT_EQ(c.pollCommand, "binkd -p -P 1:100/1 /bbs/binkd/binkd.cfg");
  EXPECT_EQ(c.busyFolder, "/bbs/binkd/outbound");
  EXPECT_EQ(c.busyMinutes, 30);
  EXPECT_EQ(c.mailerLog, "/bbs/binkd/binkd.log");
  EXPECT_EQ(ParseLeagueConfig("league.cfg", LeagueConfigText(c)), c);

  // Without a busy-minutes line the value is 60, yet the writer leaves the line out, so a file
  // without mailer settings stays without them.
  LeagueConfig plain = ParseLeagueConfig("league.cfg", Member());
  EXPECT_EQ(plain.busyMinutes, 60);
  std::string text = LeagueConfigText(plain);
  // Each key is sought with the line break before it and the blank after it, so that only the
  // first word of a line can match.
  for (const char* key : {"\naddress ", "\nmail ", "\npoll ", "\nbusy-folder ", "\nbusy-minutes ", "\nmailer-log "})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST(LeagueMailerConfig, Mistakes) {
  struct Case {
    std::string lines, error;
  } cases[] = {
      {"address 1:100\n", "league.cfg line 8: '1:100' is not an FTN address (zone:net/node[.point][@domain])"},
      {"address 1:100/2@fido net\n",
       "league.cfg line 8: '1:100/2@fido net' is not an FTN address (zone:net/node[.point][@domain])"},
      {"address 1/100:2\n", "league.cfg line 8: '1/100:2' is not an FTN address (zone:net/node[.point][@domain])"},
      {"mail hub\n", "league.cfg line 8: mail needs a board's name, its FTN address and, for a hub, its host"},
      {"mail hub 1:100/1\nmail hub 1:100/1\n", "league.cfg line 9: mail of hub is given twice"},
      {"mail m9 1:100/9\n", "league.cfg: m9 has a mail line but no hub line"},
      {"busy-minutes 0\n", "league.cfg line 8: busy-minutes must be a whole number from 1 to 100000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DataErrorOf([&] { ParseLeagueConfig("league.cfg", Member() + c.lines); }), c.error) << c.lines;
  // An address with all its parts: zone 2, net 5020, node 1, point 7 and a domain, in which an
  // underscore is allowed.
  EXPECT_EQ(ParseLeagueConfig("league.cfg", Member() + "address 2:5020/1.7@raff_net\n").mailAddress,
            "2:5020/1.7@raff_net");
}
