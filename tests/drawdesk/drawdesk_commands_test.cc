// drawdesk's commands for events in a temporary door directory: the printed lines byte
// for byte, the files of a draw, a refused draw, the status of a round, the door
// directory.
#include "drawdesk/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/data_file.h"
#include "common/league_files.h"
#include "drawdesk/desk_console.h"
#include "league/league_config.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/temp_dir.h"

namespace {

const std::string kConfig =
    "500\r\n10\r\ncolor.ans\r\nmono.asc\r\n12-31-2024\r\n3\r\n2\r\nA modem\r\n\r\n\r\nA pad\r\n\r\n\r\nA pen\r\n\r\n\r\n";
// Three callers with three codes are the smallest pool a draw accepts. The comma in ANN, JO would
// split the name if fields were cut without regard to quotes.
const std::string kThreeTickets = "\"ANN, JO\",\"ABCD1\"\r\n\"BOB\",\"EFGH2\"\r\n\"CY\",\"IJKL3\"\r\n";

// Pads the name with blanks to a record of 62 bytes, so the two players of Door make a file of 124
// bytes that counts as 2.
std::string Player(const std::string& name) {
  std::string record = name;
  record.resize(62, ' ');
  return record;
}

// A door directory as the working directory, the console silent.
struct Door {
  // Built before the constructor's body runs, so the relative file names written there already
  // land in the temporary directory.
  TempDir dir{true};
  Door() {
    DeskStartSilent();
    WriteBytes("sysop.cfg", kConfig);
    WriteBytes("tickleft.dat", "7.5\r\n");
    WriteBytes("players.dat", Player("ANN, JO") + Player("BOB"));
    WriteBytes("winner.dat", "\"ZED\",\"ZZZZ1\"\r\n\"YAN\",\"YYYY2\"\r\n\"XAVI\",\"XXXX3\"\r\n");
    // The old line lets the draw test see that the log is added to and not rewritten.
    WriteBytes("raffle.log", "old\r\n");
  }
  // Maps file names to bytes, so comparing two snapshots also catches a file that was added or
  // removed. The lock file is left out, so its appearance does not count as a change.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "raffle.lck") found[e.path().filename()] = ReadBytes(e.path());
    return found;
  }
};

// league.cfg of board Night_Owl in league Owls: a member of Hub_BBS's, or the hub.
LeagueConfig LeagueOf(bool hub) {
  // Only the hub flag, the own board and the far end of the link differ between the two sides;
  // hubBoard is Hub_BBS in both.
  LeagueConfig c;
  c.league = "Owls";
  c.board = hub ? "Hub_BBS" : "Night_Owl";
  c.hub = hub;
  c.hubBoard = "Hub_BBS";
  c.links = {{hub ? "Night_Owl" : "Hub_BBS", std::string(32, '\x11'), "in", "out"}};
  return c;
}

// Keeps output and errors apart, so a test can require that one of them stays empty.
struct Printed {
  std::ostringstream out, err;
  CommandStreams Streams() { return {.out = out, .err = err}; }
};

}  // namespace

TEST(DeskCommands, PrintedLines) {
  Winners w = {TicketLine{"ANN, JO", "ABCD1"}, TicketLine{"BOB", "EFGH2"}, TicketLine{"Nobody", "NO Ticket"}};
  const std::string winnerLines =
      "winner 1: ANN, JO\nticket 1: ABCD1\nwinner 2: BOB\nticket 2: EFGH2\nwinner 3: Nobody\nticket 3: NO Ticket\n";
  EXPECT_EQ(DrawReportText(1234567, w), "tickets sold: 1234567\n" + winnerLines);
  RoundState state{.totalTickets = WholeTickets(500),
                   .ticketsSold = 8,
                   .ticketsLeft = WholeTickets(5) / 2,
                   .players = 3,
                   .lockDate = "12/31/2024",
                   .locked = true,
                   .winners = w};
  EXPECT_EQ(RoundStateText(state),
            "tickets in the round: 500\ntickets sold: 8\ntickets left: 2.5\nplayers: 3\n"
            "lock date: 12/31/2024\nlocked: yes\n" + winnerLines);
}

TEST(DeskCommands, StatusOfTheRound) {
  Door door;
  WriteBytes("sold.dat", kThreeTickets);
  // Taken after sold.dat is written and compared at the end, because a status must leave the
  // door's files as they were.
  auto before = door.Files();
  Printed p;
  EXPECT_EQ(RunDeskCommand(DeskAction::kStatus, p.Streams()), 0);
  RoundState today = ReadRoundState("05-01-2024");
  EXPECT_EQ(today.totalTickets, WholeTickets(500));
  EXPECT_EQ(today.ticketsSold, 3);
  // The 7.5 of tickleft.dat as half of fifteen tickets. It is read and not worked out: 500 less
  // the 3 sold would give 497.
  EXPECT_EQ(today.ticketsLeft, WholeTickets(15) / 2);
  // Counted from the two records of players.dat, not from the three callers in sold.dat.
  EXPECT_EQ(today.players, 2);
  EXPECT_EQ(today.lockDate, "12-31-2024");
  EXPECT_FALSE(today.locked);
  EXPECT_EQ(today.winners[2], (TicketLine{"XAVI", "XXXX3"}));
  EXPECT_TRUE(ReadRoundState("12-31-2024").locked);  // the lock date is the first locked day
  EXPECT_EQ(p.err.str(), "");
  EXPECT_TRUE(p.out.str().starts_with("tickets in the round: 500\ntickets sold: 3\ntickets left: 7.5\nplayers: 2\n"));
  EXPECT_EQ(door.Files(), before);
}

TEST(DeskCommands, StatusOfAFreshRoundWithoutPlayersFile) {
  Door door;
  WriteBytes("sold.dat", "");
  std::filesystem::remove("players.dat");
  EXPECT_EQ(ReadRoundState("05-01-2024").players, 0);
  // An absent file counts as no players, and asking for the status must not create it.
  EXPECT_FALSE(std::filesystem::exists("players.dat"));
}

TEST(DeskCommands, StatusNamesTheFileItCannotRead) {
  struct {
    const char* file;
    const char* bytes;  // nullptr: the file is removed
    const char* message;
  } cases[] = {
      {"sold.dat", nullptr, "sold.dat: the file is missing"},
      {"sold.dat", "\"ANN\",\"A1\"\r\n\"BOB\r\n", "sold.dat line 2: name without its closing quote"},
      {"tickleft.dat", nullptr, "tickleft.dat: the file is missing"},
      {"winner.dat", "\"A\",\"B\"\r\n", "winner.dat"},
      {"sysop.cfg", "500\r\n", "sysop.cfg"},
  };
  for (const auto& c : cases) {
    Door door;
    WriteBytes("sold.dat", kThreeTickets);
    if (c.bytes == nullptr) {
      std::filesystem::remove(c.file);
    } else {
      WriteBytes(c.file, c.bytes);
    }
    Printed p;
    try {
      RunDeskCommand(DeskAction::kStatus, p.Streams());
      ADD_FAILURE() << c.file;
    } catch (const DataFileError& e) {
      // Compared as a beginning, so the winner.dat and sysop.cfg cases fix only the file that is
      // named and leave the rest of the message open.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
    // Every file has to be read before the first line is printed, or a fault in a later one would
    // leave half a status behind.
    EXPECT_EQ(p.out.str(), "");
  }
}

TEST(DeskCommands, DrawRecordsTheRoundAndPrintsTheWinners) {
  Door door;
  WriteBytes("sold.dat", kThreeTickets);
  Printed p;
  // The command takes no date from the test, so a run across midnight could log either day.
  // Reading the date on both sides of the draw lets the log check accept both.
  std::string dayBefore = DateText(Now());
  ASSERT_EQ(RunDeskCommand(DeskAction::kDraw, p.Streams()), 0);
  std::string dayAfter = DateText(Now());
  Winners recorded = ReadWinners();
  EXPECT_EQ(p.out.str(), DrawReportText(3, recorded));
  EXPECT_EQ(p.err.str(), "");
  // The order of the winners is random, but with only three callers each must win once, so the
  // sorted names are fixed. The later checks use the recorded order.
  std::vector<std::string> names = {recorded[0].name, recorded[1].name, recorded[2].name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ANN, JO", "BOB", "CY"}));
  auto files = door.Files();
  // A draw opens the next round: the sales and players are emptied, and the tickets left go from
  // 7.5 back to the configured 500.
  EXPECT_EQ(files["sold.dat"], "");
  EXPECT_EQ(files["players.dat"], "");
  EXPECT_EQ(files["tempwin.dat"], "");
  EXPECT_EQ(files["tickleft.dat"], "500\r\n");
  // Two places only, following the prize count in sysop.cfg, while the printed report above lists
  // all three winners.
  auto log = [&](const std::string& day) {
    return "old\r\n****  Prizes Winners Were Picked!\r\n****  DATE: " + day + "\r\n****  1st: " + recorded[0].name +
           "\r\n****  2nd: " + recorded[1].name + "\r\n";
  };
  EXPECT_TRUE(files["raffle.log"] == log(dayBefore) || files["raffle.log"] == log(dayAfter)) << files["raffle.log"];
  EXPECT_NE(files["mono.asc"].find("    SECOND Prize Winner was: " + recorded[1].name + "\r\n"), std::string::npos);
  EXPECT_NE(files["color.ans"].find("\x1b[37m" + recorded[0].name + "\r\n"), std::string::npos);
}

TEST(DeskCommands, RefusedDrawChangesNothing) {
  // The second pool has three callers but only the codes A1 and B1, so the codes alone stop it.
  // The league cases use a pool that would otherwise be drawn, which leaves league.cfg as the only
  // reason.
  struct {
    const char* sold;
    const char* reason;
    const char* league = "";  // league.cfg, when the board plays in a league
  } cases[] = {
      {"", "No draw: sold.dat holds tickets of fewer than three different callers."},
      {"\"ANN\",\"A1\"\r\n\"BOB\",\"A1\"\r\n\"CY\",\"B1\"\r\n",
       "No draw: sold.dat holds fewer than three different ticket codes."},
      // The league's hub draws the rounds of every board in it, its own included.
      {kThreeTickets.c_str(), "No draw: this board plays in league Owls; its hub Hub_BBS draws the rounds.", "member"},
      {kThreeTickets.c_str(),
       "No draw: this board is the hub of league Owls; draw the league's round with: drawdesk league draw", "hub"},
  };
  for (const auto& c : cases) {
    Door door;
    // The std::string makes == compare text; two plain char pointers would be compared by address.
    if (*c.league) WriteBytes(kLeagueConfigFile, LeagueConfigText(LeagueOf(c.league == std::string("hub"))));
    WriteBytes("sold.dat", c.sold);
    // A completed draw leaves this file empty, so filling it first makes any touch by a refused
    // draw show in the snapshot.
    WriteBytes("tempwin.dat", kThreeTickets);
    auto before = door.Files();
    Printed p;
    // A refusal is a return value of 2 with its reason on err, unlike an unreadable or unwritable
    // file, which comes out as an exception.
    EXPECT_EQ(RunDeskCommand(DeskAction::kDraw, p.Streams()), 2);
    EXPECT_EQ(p.err.str(), std::string("drawdesk: ") + c.reason + "\n");
    EXPECT_EQ(p.out.str(), "");
    EXPECT_EQ(door.Files(), before);
  }
}

TEST(DeskCommands, DrawWithABulletinThatCannotBeWrittenChangesNothing) {
  Door door;
  // The directory no/such does not exist, so creating the colour bulletin must fail although the
  // tickets themselves could be drawn.
  WriteBytes("sysop.cfg", "500\r\n10\r\nno/such/c.ans\r\nmono.asc\r\n12-31-2024\r\n3\r\n3\r\n");
  WriteBytes("sold.dat", kThreeTickets);
  auto before = door.Files();
  Printed p;
  try {
    RunDeskCommand(DeskAction::kDraw, p.Streams());
    ADD_FAILURE();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.message, "colour bulletin no/such/c.ans: cannot create a temporary file: No such file or directory");
  }
  EXPECT_EQ(p.out.str(), "");
  EXPECT_EQ(door.Files(), before);  // not even the draw's scratch file
}

TEST(DeskCommands, EnterDoorDirectory) {
  // Declared before door and so destroyed after it, which keeps the directory that the test
  // returns to in place while door is removed.
  TempDir outside(true);
  TempDir door;
  WriteBytes(door / "a-file", "");
  EnterDoorDirectory(door.path);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(door.path));
  struct {
    std::string dir, message;
  } cases[] = {
      {door / "none", door / "none: cannot enter the door directory: No such file or directory"},
      {door / "a-file", door / "a-file: cannot enter the door directory: Not a directory"},
  };
  for (const auto& c : cases) {
    try {
      EnterDoorDirectory(c.dir);
      ADD_FAILURE() << c.dir;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.message, c.message);
      // The path is also kept on its own, exactly as it was given, beside the message that
      // contains it.
      EXPECT_EQ(e.path, c.dir);
    }
  }
  std::filesystem::current_path(outside.path);  // before `door` goes
}
