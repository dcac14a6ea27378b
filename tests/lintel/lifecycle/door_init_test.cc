/*
 * Takes a door through start-up: expanding the drop file path, reading the configuration file,
 * filling the caller record from a drop file or for a local run, and opening the caller's line.
 * The first tests call single steps; the InitDoorTest ones run the whole start in this process and
 * read gDoor; the InitDoorFailure ones run it in a child, since a fatal end stops the process, and
 * read its exit status, screen and LINTEL.ERR. gDoor and the line outlast a call, so tests that
 * start the door repeatedly in this process close the line and reset the state between rounds.
 */
#include "lintel/lifecycle/door_init.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "common/text.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/output/status_line.h"
#include "term/caller_codec.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "tests/door_fixture.h"
#include "tests/init_door_fixture.h"
#include "tests/line_test_util.h"
#include "tests/temp_dir.h"
#include "tests/trap_child.h"

namespace {


// PCBDRIVE, PCBDIR, PCBNODE and WCNODEID give nothing when unset, so the second case keeps both
// backslashes around the empty node. Blanks around the line are cut.
TEST(DropFilePathLine, EnvironmentReferences) {
  struct Case {
    const char* line;
    const char* drive;
    const char* dir;
    const char* node;
    const char* wcnode;
    std::string path;
  };
  EnvSetting bbsNode("BBS_NODE", "5"), unset("NO_SUCH_NAME", nullptr);
  // A percent sign that does not open a name closed by another one stays, and the search goes on
  // from the next sign: in /bbs/50%/%PCBNODE%/door.sys the first is kept and the second starts the
  // reference. The doubled signs of %%PCBNODE%% work the same way and leave %1%.
  for (const Case& c : {
           Case{"C:\\PCB\\%PCBNODE%\\PCBOARD.SYS", nullptr, nullptr, "3", nullptr, "C:\\PCB\\3\\PCBOARD.SYS"},
           Case{"C:\\PCB\\%PCBNODE%\\PCBOARD.SYS", nullptr, nullptr, nullptr, nullptr, "C:\\PCB\\\\PCBOARD.SYS"},
           Case{"%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS", "C:", "\\PCB", nullptr, nullptr, "C:\\PCB\\PCBOARD.SYS"},
           // The letters keep their case; the names are found in any case.
           Case{"  c:\\pcb\\%pcbnode%\\pcboard.sys  ", nullptr, nullptr, "3", nullptr, "c:\\pcb\\3\\pcboard.sys"},
           // Every reference, the same one twice too.
           Case{"/bbs/%PCBNODE%/%PCBNODE%/door.sys", nullptr, nullptr, "2", nullptr, "/bbs/2/2/door.sys"},
           Case{"/bbs/node%PCBNODE%/DORINFO%PCBNODE%.DEF", nullptr, nullptr, "4", nullptr, "/bbs/node4/DORINFO4.DEF"},
           Case{"%PCBDIR%/node%WCNODEID%/door.sys", nullptr, "/srv/bbs", nullptr, "4", "/srv/bbs/node4/door.sys"},
           // Any variable the BBS sets; an unset name other than the four stays as written.
           Case{"/bbs/e/%BBS_NODE%/temp/door32.sys", nullptr, nullptr, nullptr, nullptr, "/bbs/e/5/temp/door32.sys"},
           Case{"/BBS/%NO_SUCH_NAME%/DOOR.SYS", nullptr, nullptr, "1", nullptr, "/BBS/%NO_SUCH_NAME%/DOOR.SYS"},
           Case{"/bbs/50%/%PCBNODE%/door.sys", nullptr, nullptr, "1", nullptr, "/bbs/50%/1/door.sys"},
           Case{"/bbs/%%PCBNODE%%/door.sys", nullptr, nullptr, "1", nullptr, "/bbs/%1%/door.sys"},
           Case{"/bbs/a%b c%/door.sys", nullptr, nullptr, "1", nullptr, "/bbs/a%b c%/door.sys"},
           Case{"/bbs/%PCBNODE", nullptr, nullptr, "1", nullptr, "/bbs/%PCBNODE"},
       }) {
    SCOPED_TRACE(c.line);
    // A null value leaves the variable unset for this case, whatever the environment of the test
    // run holds.
    EnvSetting drive("PCBDRIVE", c.drive), dir("PCBDIR", c.dir), node("PCBNODE", c.node),
        wc("WCNODEID", c.wcnode);
    EXPECT_EQ(ExpandDropFilePath(c.line), c.path);
  }
}

// All five lines come back, but only the first four fill the record, each without its outer
// blanks. The sysop's full name is put together from lines three and four.
TEST(DoorConfigFile, LinesOneToFour) {
  TempDir dir;
  WriteBytes(dir / "raffle.cfg", "  /bbs/node1/door.sys  \r\n  Night Owl, the BBS \r\n Jane \r\n Doe \r\nextra\r\n");
  CallerRecord rec;
  std::vector<std::string> lines = ReadDoorConfig(dir / "raffle.cfg", rec);
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(rec.DropFilePath, "/bbs/node1/door.sys");
  EXPECT_EQ(rec.BbsName, "Night Owl, the BBS");
  EXPECT_EQ(rec.SysopFirstName, "Jane");
  EXPECT_EQ(rec.SysopLastName, "Doe");
  EXPECT_EQ(rec.SysopName, "Jane Doe");
}

TEST(DoorConfigFile, BareLineEndsAndNameInAnyCase) {
  TempDir dir;
  WriteBytes(dir / "raffle.cfg", "door.sys\nBBS\nA\nB\n");
  CallerRecord rec;
  ReadDoorConfig(dir / "RAFFLE.CFG", rec);
  EXPECT_EQ(rec.DropFilePath, "door.sys");
  EXPECT_EQ(rec.SysopName, "A B");
}

// A missing file gives error 53 and one with three of the four lines error 62, both at location
// 10. The InitDoorFailure tests find the same numbers in LINTEL.ERR.
TEST(DoorConfigFile, MissingOrShortFileIsAToolkitError) {
  TempDir dir;
  WriteBytes(dir / "short.cfg", "door.sys\r\nBBS\r\nJane\r\n");
  struct Case {
    std::string path;
    int number;
  };
  for (const Case& c : {Case{dir / "none.cfg", 53}, Case{dir / "short.cfg", 62}}) {
    SCOPED_TRACE(c.path);
    CallerRecord rec;
    try {
      ReadDoorConfig(c.path, rec);
      // Without this a call that returned normally would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ToolkitError& e) {
      EXPECT_EQ(e.number, c.number);
      EXPECT_EQ(e.location, 10);
    }
  }
}

// The index counts from zero, so 4 is the fifth line of the file and 5 the sixth. A missing line,
// a zero or a negative number gives 1, and text after the digits is ignored: " 3 com" is 3.
TEST(DoorConfigFile, GtuserPortAndNodeAreAtLeastOne) {
  std::vector<std::string> four = {"GTUSER.BBS", "BBS", "A", "B"};
  EXPECT_EQ(ConfigNumberAtLeastOne(four, 4), 1);
  EXPECT_EQ(ConfigNumberAtLeastOne(four, 5), 1);
  std::vector<std::string> six = {"GTUSER.BBS", "BBS", "A", "B", "2", "0"};
  EXPECT_EQ(ConfigNumberAtLeastOne(six, 4), 2);
  EXPECT_EQ(ConfigNumberAtLeastOne(six, 5), 1);
  std::vector<std::string> odd = {"GTUSER.BBS", "BBS", "A", "B", " 3 com", "-4"};
  EXPECT_EQ(ConfigNumberAtLeastOne(odd, 4), 3);
  EXPECT_EQ(ConfigNumberAtLeastOne(odd, 5), 1);
}

TEST(LocalRun, Values) {
  CallerRecord rec;
  // One-digit month, day, hour and minute show the zero padding: 4 June 2031 is 060431 and five
  // past nine is 09:05, or 9 * 60 + 5 = 545 minutes.
  SetLocalRunValues(rec, ClockTime{2031, 6, 4, 9, 5, 30});
  EXPECT_EQ(rec.FullName, "SysOp");
  EXPECT_EQ(rec.FirstName, "SysOp");
  EXPECT_EQ(rec.EntryMinutesLeft, 999);
  EXPECT_EQ(rec.TimesOn, 1);
  EXPECT_EQ(rec.BbsName, "Local");
  EXPECT_EQ(rec.ComPort, 1);
  EXPECT_EQ(rec.NodeNumber, 1);
  EXPECT_TRUE(rec.LocalOnly);
  EXPECT_TRUE(rec.LocalScreenOn);
  EXPECT_EQ(rec.LogonTime, "09:05");
  EXPECT_EQ(rec.LogonMinute, 545);
  EXPECT_EQ(rec.LastCallDate, "060431");
  EXPECT_EQ(rec.BaudRate, "LOCAL");
  EXPECT_EQ(rec.PortRate, "LOCAL");
  EXPECT_TRUE(rec.AnsiOn);
  EXPECT_TRUE(rec.ColorOn);
  EXPECT_EQ(rec.DropFileKind, DropKind::kNone);
}

// The 52 lines of a DOOR.SYS for a caller on COM1 (lines not named are empty).
std::vector<std::string> DoorSysLines(const std::string& name) {
  std::vector<std::string> l(52);
  for (const auto& [number, value] :
       std::vector<std::pair<int, std::string>>{{1, "COM1:"}, {2, "38400"}, {3, "8"},     {4, "2"},   {5, "38400"},
                                                {6, "Y"},     {7, "N"},     {8, "N"},     {9, "N"},   {10, name},
                                                {11, "Springfield"},        {15, "110"},  {16, "42"}, {17, "12/21/93"},
                                                {18, "3600"}, {19, "60"},   {20, "GR"},   {44, "09:30"}}) {
    // The pairs number the lines from one, the vector from zero.
    l[number - 1] = value;
  }
  return l;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// This test writes no configuration file, and ConfigFileOpen shows that none was opened. The 999
// minutes are those SetLocalRunValues gives.
TEST_F(InitDoorTest, LocalRunOpensNoLineAndReadsNoFile) {
  Init("RAFFLE.CFG LOCAL");
  const CallerRecord& rec = gDoor.Caller;
  EXPECT_EQ(rec.FullName, "SysOp");
  EXPECT_TRUE(rec.LocalOnly);
  EXPECT_EQ(rec.DropFileKind, DropKind::kNone);
  EXPECT_FALSE(gDoor.CommOpened);
  EXPECT_FALSE(CommOpen());
  EXPECT_FALSE(ConfigFileOpen());
  EXPECT_EQ(rec.MinutesLeft, 999);
  EXPECT_NE(LocalRow(24).find("SysOp"), std::string::npos);
  EXPECT_EQ(line.Sent(), "");
}

TEST_F(InitDoorTest, DoorSysCallOpensTheLineAndArmsTheCarrierWatch) {
  Config("  " + dir.path + "/%PCBNODE%/door.sys ");
  std::filesystem::create_directory(dir / "2");
  WriteBytes(dir / "2/door.sys", CrLfLines(DoorSysLines("JOHN DOE")));
  EnvSetting node("PCBNODE", "2");
  Init("raffle.cfg /FD");
  const CallerRecord& rec = gDoor.Caller;
  EXPECT_EQ(rec.DropFileKind, DropKind::kDoorSys);
  EXPECT_EQ(rec.DropFilePath, dir.path + "/2/door.sys");
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.FirstName, "JOHN");
  EXPECT_EQ(rec.BbsName, "Night Owl");
  EXPECT_EQ(rec.SysopName, "Jane Doe");
  EXPECT_FALSE(rec.LocalOnly);
  EXPECT_TRUE(gDoor.UseFossil);
  EXPECT_EQ(gDoor.Command.irqNumber, 0);
  EXPECT_TRUE(gDoor.CommOpened);
  EXPECT_TRUE(CommOpen());
  EXPECT_TRUE(CarrierNotifyArmed());
  EXPECT_TRUE(ConfigFileOpen());
  EXPECT_EQ(ConfigFileLines().size(), 4u);
  EXPECT_EQ(gDoor.DoorStartMinute, 600);
  EXPECT_EQ(gDoor.LastActivity, 10 * 3600 + 1);
  EXPECT_EQ(rec.MinutesCharged, 0);
  EXPECT_EQ(rec.MinutesLeft, 60);
  // The BBS found FOSSIL mode answering: no warning, nothing sent yet.
  EXPECT_EQ(line.Sent(), "");
  EXPECT_NE(LocalRow(24).find("JOHN DOE"), std::string::npos);

  CloseConfigFile();
  EXPECT_FALSE(ConfigFileOpen());
}

// A name of one word counts as the full name only; it is not taken as the first name as well.
TEST_F(InitDoorTest, OneWordNameLeavesTheFirstNameEmpty) {
  Config("door.sys");
  WriteBytes(dir / "DOOR.SYS", CrLfLines(DoorSysLines("CHER")));
  Init("RAFFLE.CFG");
  EXPECT_EQ(gDoor.Caller.FullName, "CHER");
  EXPECT_EQ(gDoor.Caller.FirstName, "");
}

// A call the drop file makes local is played on the sysop's terminal: a pty here.
struct SysopTerminal {
  PtyPair pty = OpenPty();
  // Members are initialised in the order written, so the pty exists by the time its slave path is
  // used here.
  EnvSetting console{"LINTEL_CONSOLE", pty.slave.c_str()};
  EnvSetting term{"TERM", "xterm"};
  ~SysopTerminal() { ClosePty(pty); }
};

TEST_F(InitDoorTest, DoorSysOnComZeroIsALocalCallWithoutALine) {
  SysopTerminal sysop;
  Config("door.sys");
  std::vector<std::string> lines = DoorSysLines("JOHN DOE");
  lines[0] = "COM0:";
  WriteBytes(dir / "door.sys", CrLfLines(lines));
  Init("RAFFLE.CFG");
  EXPECT_TRUE(gDoor.Caller.LocalOnly);
  EXPECT_FALSE(gDoor.CommOpened);
  EXPECT_EQ(gDoor.Caller.DropFileKind, DropKind::kDoorSys);
}

TEST_F(InitDoorTest, UserinfoIsReadOverTheDoorSysBesideIt) {
  Config("userinfo.dat");
  WriteBytes(dir / "door.sys", CrLfLines(DoorSysLines("JOHN DOE")));
  std::vector<std::string> info(19);
  // The other 18 lines stay empty, so the city found below cannot come from this file.
  info[0] = "MARY ROE";
  WriteBytes(dir / "userinfo.dat", CrLfLines(info));
  Init("RAFFLE.CFG");
  EXPECT_EQ(gDoor.Caller.DropFileKind, DropKind::kUserinfoDat);
  EXPECT_EQ(gDoor.Caller.DropFilePath, "userinfo.dat");
  // Taken from the DOOR.SYS, which USERINFO.DAT does not carry.
  EXPECT_EQ(gDoor.Caller.City, "Springfield");
}

// Lines five and six of the configuration file give port and node; one that is missing or zero
// counts as 1. So 2 and 0 give port 2 and node 1.
TEST_F(InitDoorTest, GtuserTakesPortAndNodeFromTheConfigurationFile) {
  struct Case {
    std::string more;
    int port;
    int node;
  };
  for (const Case& c : {Case{"", 1, 1}, Case{"2\r\n0\r\n", 2, 1}, Case{"3\r\n", 3, 1}}) {
    SCOPED_TRACE(c.more);
    // Each round starts the door anew, so what the last one left in gDoor must go first.
    ResetDoorState();
    Config("gtuser.bbs", c.more);
    WriteBytes(dir / "gtuser.bbs", "JOHN DOE 3 1 38400 60 1 4 5 6\r\n");
    Init("RAFFLE.CFG");
    EXPECT_EQ(gDoor.Caller.DropFileKind, DropKind::kGtuserBbs);
    EXPECT_EQ(gDoor.Caller.ComPort, c.port);
    EXPECT_EQ(gDoor.Caller.NodeNumber, c.node);
    CloseComm();
  }
}

// The 11 lines of a DOOR32.SYS.
std::string Door32Sys(const std::string& commType, int handle, const std::string& name = "MARY ROE") {
  return CrLfLines({commType, std::to_string(handle), "115200", "Night Owl BBS 2.4", "42", name, "MR", "110", "60",
                    "1", "3"});
}

// Comm type 2, and type 0 (local) as a BBS may write it while it passes its caller's
// socket all the same: a telnet call on the inherited handle.
TEST_F(InitDoorTest, Door32SysTakesTheInheritedHandleAsTheLine) {
  // The handle decides: pair[0] is a connected socket, so type 0 is taken as type 2 here, while
  // the next test gives type 0 with handle 0 and gets a local call.
  for (const char* type : {"2", "0"}) {
    SCOPED_TRACE(type);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Config("door32.sys");
    WriteBytes(dir / "DOOR32.SYS", Door32Sys(type, pair[0]));
    Init("RAFFLE.CFG");
    const CallerRecord& rec = gDoor.Caller;
    EXPECT_EQ(rec.DropFileKind, DropKind::kDoor32Sys);
    EXPECT_EQ(rec.CommType, 2);
    EXPECT_EQ(rec.CommHandle, pair[0]);
    EXPECT_EQ(rec.BaudRate, "115200");
    EXPECT_EQ(rec.FullName, "MARY ROE");
    EXPECT_EQ(rec.FirstName, "MARY");
    EXPECT_FALSE(rec.LocalOnly);
    EXPECT_TRUE(gDoor.CommOpened);
    EXPECT_TRUE(CommOpen());
    EXPECT_TRUE(CarrierNotifyArmed());
    EXPECT_EQ(rec.MinutesLeft, 60);
    EXPECT_NE(LocalRow(24).find("(115200) MARY ROE"), std::string::npos);
    EXPECT_EQ(line.Sent(), "");
    EXPECT_TRUE(CallerTelnetOn()) << "a telnet connection";
    // The door must let go of the line and its state before the sockets close, as the next pair
    // may get the same descriptor numbers.
    CloseComm();
    ConsoleStop();
    ResetDoorState();
    close(pair[0]);
    close(pair[1]);
  }
}

TEST_F(InitDoorTest, Door32SysOfCommTypeZeroIsALocalCallWithoutALine) {
  SysopTerminal sysop;
  Config("door32.sys");
  WriteBytes(dir / "door32.sys", Door32Sys("0", 0));
  Init("RAFFLE.CFG");
  EXPECT_EQ(gDoor.Caller.DropFileKind, DropKind::kDoor32Sys);
  EXPECT_EQ(gDoor.Caller.BaudRate, "LOCAL");
  EXPECT_TRUE(gDoor.Caller.LocalOnly);
  EXPECT_FALSE(gDoor.CommOpened);
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(gDoor.Caller.FullName, "MARY ROE");
}

// With /FD the caller is on standard input and output, whatever DOOR32.SYS says of the
// line: a handle of -1 (as stdio doors are given), or another descriptor, is not looked at.
TEST_F(InitDoorTest, Door32SysUnderSlashFdIsAStandardIoCall) {
  // All three types give the same result under /FD, even 0, which can mean a local call without
  // it.
  for (const char* type : {"2", "0", "1"}) {
    SCOPED_TRACE(type);
    Config("door32.sys");
    WriteBytes(dir / "door32.sys", Door32Sys(type, -1));
    Init("RAFFLE.CFG /FD");
    const CallerRecord& rec = gDoor.Caller;
    EXPECT_EQ(rec.DropFileKind, DropKind::kDoor32Sys);
    EXPECT_EQ(rec.CommHandle, -1);
    EXPECT_EQ(rec.BaudRate, "115200");
    EXPECT_FALSE(rec.LocalOnly);
    EXPECT_TRUE(gDoor.CommOpened);
    EXPECT_FALSE(CallerTelnetOn()) << "the BBS speaks to the caller itself";
    CloseComm();
    ConsoleStop();
    ResetDoorState();
  }
}

// The start-up's fatal ends, each in a child process as the door meets them.
class InitDoorFailure : public ::testing::Test {
 protected:
  // InitDoor runs in the child with standard input and output on /dev/null, so it finds no
  // terminal there. The file "started" is written only once InitDoor returns; tests take its
  // absence as proof that start-up ended early. prepare is handed to RunTrapChild for settings a
  // test needs beyond the command line.
  TrapChildResult Run(const std::string& tail, const std::function<void()>& prepare = [] {}) {
    return RunTrapChild(dir, ClockTime{2031, 6, 14, 10, 0, 1}, prepare, [&] {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      gDoor.Command = CommandOf(tail);
      InitDoor();
      std::ofstream("started");
    });
  }
  std::filesystem::path dir = MakeDoorDir();
  ~InitDoorFailure() override { std::filesystem::remove_all(dir); }
};

TEST_F(InitDoorFailure, EmptyCommandLineShowsTheErrorScreen) {
  TrapChildResult r = Run("");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(RowOf(r, 20), RowWith(20, "No Configuration file has been specified!"));
  EXPECT_NE(RowOf(r, 8).find('#'), std::string::npos);
  // The cell holds the attribute in its high byte, so the shift drops the character.
  EXPECT_EQ(CellOf(r, 8, 20) >> 8, 0xCF);  // the banner's blinking white on red
  EXPECT_EQ(r.sent, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
  EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
}

// The tail is not empty, so the screen about an unnamed configuration file does not come up;
// opening the file fails instead, with error 53.
TEST_F(InitDoorFailure, OnlySlashFdNamesAConfigurationFileThatIsNotThere) {
  TrapChildResult r = Run("/FD");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  std::string log = ReadWholeFile(dir / "LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 38), "Lintel: ERROR #  53  in Line 10  ON 06");
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
}

TEST_F(InitDoorFailure, ShortConfigurationFileEndsThroughTheTrap) {
  WriteBytes((dir / "raffle.cfg").string(), "door.sys\r\nBBS\r\n");
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  62  in Line 10  ON 06");
}

TEST_F(InitDoorFailure, DropFileOfNoKnownKindListsTheKinds) {
  // Two digits do not fit DORINFOx.DEF, so the name is of no known kind.
  WriteBytes((dir / "raffle.cfg").string(), "/bbs/DORINFO12.DEF\r\nBBS\r\nJane\r\nDoe\r\n");
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(RowOf(r, 2), RowWith(1, "Configuration error!  You must specify the path to one of the following:"));
  EXPECT_EQ(RowOf(r, 3), RowWith(1, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"));
  EXPECT_EQ(RowOf(r, 4), RowWith(1, "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS, or DOOR32.SYS."));
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
  // Logged as a bad file name in the configuration file's line.
  std::string log = ReadWholeFile(dir / "LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 49), "Lintel: ERROR #  64  in Line 10  ON 06-14-2031 AT");
  EXPECT_EQ(log.size(), 60u);  // one line
}

// Without the DOOR.SYS beside it start-up fails at location 30, not 10 as for the configuration
// file, though the number 53 is the same.
TEST_F(InitDoorFailure, UserinfoWithoutItsDoorSysIsAMissingDropFile) {
  WriteBytes((dir / "raffle.cfg").string(), "userinfo.dat\r\nBBS\r\nJane\r\nDoe\r\n");
  WriteBytes((dir / "userinfo.dat").string(), "MARY ROE\r\n");
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  53  in Line 30  ON 06");
}

TEST_F(InitDoorFailure, AbsentFossilDriverIsWarnedAboutAndStartUpGoesOn) {
  WriteBytes((dir / "raffle.cfg").string(), "door.sys\r\nBBS\r\nJane\r\nDoe\r\n");
  WriteBytes((dir / "door.sys").string(), CrLfLines(DoorSysLines("JOHN DOE")));
  // The real line in FOSSIL mode, with standard input closed: the driver does not answer.
  TrapChildResult r = RunTrapChild(dir, ClockTime{2031, 6, 14, 10, 0, 1}, [] { UseFakeLine(nullptr); }, [] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    // Closed only after /dev/null is open: open takes the lowest free descriptor and would
    // otherwise become standard input again.
    close(0);
    gDoor.Command = CommandOf("RAFFLE.CFG /FD");
    InitDoor();
    std::ofstream("started") << SecondOfDay(Now());
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(RowOf(r, 10), RowWith(25, "Fossil driver not initialized!"));
  // The child writes the time at which InitDoor returned: 10:00:01 plus five seconds for the
  // warning.
  EXPECT_EQ(ReadWholeFile(dir / "started"), std::to_string(10 * 3600 + 1 + 5));
}

TEST_F(InitDoorFailure, Door32SysHandleThatIsNotOpenIsRefused) {
  WriteBytes((dir / "raffle.cfg").string(), "door32.sys\r\nBBS\r\nJane\r\nDoe\r\n");
  WriteBytes((dir / "door32.sys").string(), Door32Sys("2", 250));
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(RowOf(r, 20), RowWith(20, "DOOR32.SYS handle 250 is refused:"));
  EXPECT_EQ(RowOf(r, 21), RowWith(20, "it was not open when the door started"));
  EXPECT_EQ(r.sent, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  52  in Line 33  ON 06");
}

// A BBS may pass the caller's connection as standard error too: the fatal end's line is
// not written into a refused handle that is the very connection.
TEST_F(InitDoorFailure, RefusedHandleOnStandardErrorIsNotWrittenTo) {
  // The second round points standard error at another socket, to show that the line is written at
  // all when it cannot reach the caller.
  for (bool stderrIsHandle : {true, false}) {
    SCOPED_TRACE(stderrIsHandle ? "standard error is the handle" : "standard error elsewhere");
    int pair[2], other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    WriteBytes((dir / "raffle.cfg").string(), "door32.sys\r\nBBS\r\nJane\r\nDoe\r\n");
    WriteBytes((dir / "door32.sys").string(), Door32Sys("1", pair[0]));  // a socket, not a terminal
    TrapChildResult r = Run("RAFFLE.CFG", [&] {
      dup2(stderrIsHandle ? pair[0] : other[0], 2);
      gDoor.ProgramName = "raffle";
    });
    EXPECT_EQ(r.exitCode, kFatalEndStatus);
    EXPECT_EQ(RowOf(r, 21), RowWith(20, "it is a stream socket, not a terminal"));
    // These ends have to stay open until the child, which inherits them, is done. Afterwards the
    // parent drops its copies, and non-blocking reads let an untouched connection give 0 or -1
    // without hanging the test.
    close(pair[0]);
    close(other[0]);
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    fcntl(other[1], F_SETFL, O_NONBLOCK);
    char buf[512];
    ssize_t toCaller = read(pair[1], buf, sizeof buf);
    // read gives -1 on failure, which as a string length would become a huge number, hence the 0.
    EXPECT_LE(toCaller, 0) << "the caller's connection got: " << std::string(buf, toCaller > 0 ? toCaller : 0);
    ssize_t told = read(other[1], buf, sizeof buf);
    std::string line = "raffle: cannot take the caller's line named by door32.sys: handle " + std::to_string(pair[0]) +
                       ": it is a stream socket, not a terminal (error 52); logged in LINTEL.ERR\n";
    EXPECT_EQ(std::string(buf, told > 0 ? told : 0), stderrIsHandle ? "" : line);
    close(pair[1]);
    close(other[1]);
    std::filesystem::remove(dir / "LINTEL.ERR");
  }
}

TEST_F(InitDoorFailure, LocalCallWithoutTheSysopsTerminalEndsAtOnce) {
  EnvSetting noConsole("LINTEL_CONSOLE", nullptr);
  WriteBytes((dir / "raffle.cfg").string(), "door32.sys\r\nBBS\r\nJane\r\nDoe\r\n");
  // Type 0 with a handle that is not open counts as a local call, so the start ends over the
  // absent terminal with error 68 and not over the handle with 52.
  WriteBytes((dir / "door32.sys").string(), Door32Sys("0", 250));
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  68  in Line 10  ON 06");
}

// A socket with no caller behind it is refused as a bad handle, saying which it is.
TEST_F(InitDoorFailure, ListeningOrUnconnectedSocketIsRefused) {
  struct Case {
    bool listening;
    const char* problem;
  };
  for (const Case& c : {Case{true, "it is a listening socket, not a connection"},
                        Case{false, "it is a stream socket that is not connected"}}) {
    SCOPED_TRACE(c.problem);
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    if (c.listening) {
      sockaddr_in any{};
      any.sin_family = AF_INET;
      // The port stays 0, so the system picks a free one and the test cannot clash with a running
      // service.
      any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
      ASSERT_EQ(listen(sock, 1), 0);
    }
    // Type 0 does not turn such a socket into a local call: it is still taken for the caller's
    // line and refused with the same words as under type 2.
    for (const char* type : {"2", "0"}) {
      WriteBytes((dir / "raffle.cfg").string(), "door32.sys\r\nBBS\r\nJane\r\nDoe\r\n");
      WriteBytes((dir / "door32.sys").string(), Door32Sys(type, sock));
      TrapChildResult r = Run("RAFFLE.CFG");
      EXPECT_EQ(r.exitCode, kFatalEndStatus);
      EXPECT_EQ(RowOf(r, 21), RowWith(20, c.problem));
      EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  52  in Line 33  ON 06");
      // Without this an entry of the last run could satisfy the check of the next.
      std::filesystem::remove(dir / "LINTEL.ERR");
    }
    // Closed only now, as both runs inherit it.
    close(sock);
  }
}

// Type 3 is none of 0, 1 and 2, so the file itself is at fault: error 13, at the same location 33
// that a refused handle reports with 52.
TEST_F(InitDoorFailure, Door32SysWithABadCommTypeIsABadDropFile) {
  WriteBytes((dir / "raffle.cfg").string(), "door32.sys\r\nBBS\r\nJane\r\nDoe\r\n");
  WriteBytes((dir / "door32.sys").string(), Door32Sys("3", 0));
  TrapChildResult r = Run("RAFFLE.CFG");
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(r.sent, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 38), "Lintel: ERROR #  13  in Line 33  ON 06");
}

}  // namespace
