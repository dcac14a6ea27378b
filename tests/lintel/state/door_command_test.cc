/*
 * Checks how a door program's arguments become a DoorCommand: the configuration path, an optional
 * drop file, the IRQ number and the switches for FOSSIL, a local run and a status report.
 * CommandWords turns the program's arguments into a list of words, and ParseDoorCommand reads that
 * list. The parser is given ready lists here, mostly from one table, so each rule is visible as a
 * pair of words and result. One test changes the process environment and puts it back afterwards.
 */
#include "lintel/state/door_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(DoorCommand, Words) {
  // The words of one command and the expected fields. dropFileNamed stands apart from dropFile
  // because the option may come without a path: it is then true while the path is empty.
  struct Case {
    std::vector<std::string> words;
    std::string config;
    std::string dropFile;
    bool dropFileNamed;
    int irq;
    bool fossil;
    bool local;
    bool localAlone;
    bool status;
  };
  // The first word that is not empty becomes the configuration path, without outer blanks, even if
  // it is also a switch: "/FD" alone gives both. An empty word still counts elsewhere: LOCAL
  // followed by one is a local run but not localAlone. For STATUS, blanks or empty words in front
  // do no harm, while anything after it, even one blank, turns the report off.
  for (const Case& c : {
           Case{{"/bbs/node1/raffle.cfg"}, "/bbs/node1/raffle.cfg", "", false, 0, false, false, false, false},
           Case{{"C:\\DOORS\\RAFFLE.CFG"}, "C:\\DOORS\\RAFFLE.CFG", "", false, 0, false, false, false, false},
           Case{{"C:\\DOORS\\RAFFLE.CFG", "/FD"}, "C:\\DOORS\\RAFFLE.CFG", "", false, 0, true, false, false, false},
           Case{{"C:\\DOORS\\RAFFLE.CFG", "/fd"}, "C:\\DOORS\\RAFFLE.CFG", "", false, 0, true, false, false, false},
           Case{{"C:\\DOORS\\RAFFLE.CFG", "/5"}, "C:\\DOORS\\RAFFLE.CFG", "", false, 5, false, false, false, false},
           Case{{"C:\\DOORS\\RAFFLE.CFG", "/12"}, "C:\\DOORS\\RAFFLE.CFG", "", false, 12, false, false, false, false},
           Case{{"raffle.cfg", "local"}, "raffle.cfg", "", false, 0, false, true, false, false},
           Case{{"LOCAL"}, "LOCAL", "", false, 0, false, true, true, false},
           Case{{"  local"}, "local", "", false, 0, false, true, true, false},
           Case{{"LOCAL", ""}, "LOCAL", "", false, 0, false, true, false, false},
           Case{{""}, "", "", false, 0, false, false, false, false},
           Case{{}, "", "", false, 0, false, false, false, false},
           Case{{"", "raffle.cfg"}, "raffle.cfg", "", false, 0, false, false, false, false},
           Case{{"/FD"}, "/FD", "", false, 0, true, false, false, false},
           Case{{"7", "*"}, "7", "", false, 7, false, false, false, false},
           Case{{"RAFFLE.CFG", "*"}, "RAFFLE.CFG", "", false, 0, false, false, false, false},
           // Switches are words of their own; paths holding the letters are only paths.
           Case{{"/usr/local/bbs/raffle.cfg"}, "/usr/local/bbs/raffle.cfg", "", false, 0, false, false, false, false},
           Case{{"/bbs/fdoors/raffle.cfg"}, "/bbs/fdoors/raffle.cfg", "", false, 0, false, false, false, false},
           Case{{"/usr/local/raffle.cfg", "/FD", "LOCAL"}, "/usr/local/raffle.cfg", "", false, 0, true, true, false,
                false},
           // A path with blanks, passed as one argument, is taken whole; a switch inside it is not one.
           Case{{"/srv/my bbs/node 1/raffle.cfg", "/FD"}, "/srv/my bbs/node 1/raffle.cfg", "", false, 0, true, false,
                false, false},
           Case{{" /srv/my bbs/raffle.cfg "}, "/srv/my bbs/raffle.cfg", "", false, 0, false, false, false, false},
           Case{{"/srv/a /FD b/raffle.cfg"}, "/srv/a /FD b/raffle.cfg", "", false, 0, false, false, false, false},
           // --drop-file and its path, anywhere, in any case; never the configuration path.
           Case{{"raffle.cfg", "--drop-file", "/bbs/node 2/door32.sys"}, "raffle.cfg", "/bbs/node 2/door32.sys", true, 0,
                false, false, false, false},
           Case{{"--DROP-FILE", "node1/DOOR.SYS", "raffle.cfg", "/fd"}, "raffle.cfg", "node1/DOOR.SYS", true, 0, true,
                false, false, false},
           Case{{"raffle.cfg", "--drop-file=/bbs/e/3/temp/door32.sys"}, "raffle.cfg", "/bbs/e/3/temp/door32.sys", true,
                0, false, false, false, false},
           Case{{"raffle.cfg", "--drop-file"}, "raffle.cfg", "", true, 0, false, false, false, false},
           Case{{"raffle.cfg", "--drop-file="}, "raffle.cfg", "", true, 0, false, false, false, false},
           // Its path is not where the IRQ is looked for: the first "/" is the configuration path's.
           Case{{"raffle.cfg", "--drop-file", "/5/door.sys"}, "raffle.cfg", "/5/door.sys", true, 0, false, false, false,
                false},
           Case{{"STATUS"}, "STATUS", "", false, 0, false, false, false, true},
           Case{{"status"}, "status", "", false, 0, false, false, false, true},
           Case{{"  StAtUs"}, "StAtUs", "", false, 0, false, false, false, true},
           Case{{"", "status"}, "status", "", false, 0, false, false, false, true},
           Case{{"STATUS "}, "STATUS", "", false, 0, false, false, false, false},
           Case{{"STATUS", ""}, "STATUS", "", false, 0, false, false, false, false},
           Case{{"STATUS", "now"}, "STATUS", "", false, 0, false, false, false, false},
       }) {
    // Brackets around each word keep empty words and outer blanks visible in a failure: [LOCAL][]
    // and [LOCAL] are different cases with different results.
    std::string shown;
    for (const std::string& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    DoorCommand d = ParseDoorCommand(c.words);
    EXPECT_EQ(d.configPath, c.config);
    EXPECT_EQ(d.dropFilePath, c.dropFile);
    // Tells an option given without a path from no option at all; dropFilePath is empty in both
    // cases.
    EXPECT_EQ(d.dropFileNamed, c.dropFileNamed);
    EXPECT_EQ(d.irqNumber, c.irq);
    EXPECT_EQ(d.useFossil, c.fossil);
    EXPECT_EQ(d.localRun, c.local);
    EXPECT_EQ(d.localAlone, c.localAlone);
    EXPECT_EQ(d.statusReport, c.status);
  }
}

// An IRQ may be given as a reference to the environment variable, in either case of letters. It is
// looked up when a "/" or "*" is among the words; with the variable unset the number is 0.
TEST(DoorCommand, IrqFromTheEnvironment) {
  const char* old = std::getenv("IRQ");
  // Copied before the variable is changed, because the pointer from getenv may no longer hold the
  // old value after setenv. From then on the pointer just tells whether there was a value.
  std::string kept = old != nullptr ? old : "";
  // The final 1 lets setenv replace a value that is already there, so the result does not depend
  // on the machine running the test.
  setenv("IRQ", "7", 1);
  EXPECT_EQ(ParseDoorCommand({"RAFFLE.CFG", "%IRQ%", "/"}).irqNumber, 7);
  EXPECT_EQ(ParseDoorCommand({"RAFFLE.CFG", "%irq%", "*"}).irqNumber, 7);
  // Without a "/" or "*" the reference is not looked at.
  EXPECT_EQ(ParseDoorCommand({"RAFFLE.CFG", "%IRQ%"}).irqNumber, 0);
  unsetenv("IRQ");
  EXPECT_EQ(ParseDoorCommand({"RAFFLE.CFG", "%IRQ%", "/"}).irqNumber, 0);
  // If the variable did not exist before, the unsetenv above has already restored that state. The
  // checks are EXPECTs, which do not leave the test on failure, so this line is still reached.
  if (old != nullptr) setenv("IRQ", kept.c_str(), 1);
}

TEST(DoorCommand, WordsOfTheProgramsArguments) {
  // Arrays and not literals, since argv holds pointers to characters that may be written to.
  char program[] = "raffle", one[] = "/bbs/my node/raffle.cfg", two[] = "/FD";
  char* argv[] = {program, one, two};
  // The program's own name is dropped, and an argument with a blank inside stays one word, which
  // is what lets paths with blanks reach the parser whole.
  EXPECT_EQ(CommandWords(3, argv), (std::vector<std::string>{"/bbs/my node/raffle.cfg", "/FD"}));
  // The count decides, not the array: with 1 the two further entries are ignored and the list is
  // empty.
  EXPECT_EQ(CommandWords(1, argv), std::vector<std::string>{});
}

}  // namespace
