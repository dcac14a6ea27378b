// The door's command line, read once when the program starts into named fields; every
// later question (a local run? /FD?) reads these fields.
//
// Each argument is one word, trimmed of blanks at both ends (empty ones are passed over),
// so a path with blanks in it arrives whole when the BBS passes it as one argument. The
// words are compared in any case:
//   CONFIG           the first word (other than --drop-file and its path): the path of
//                    the door configuration file, as typed
//   --drop-file PATH the drop file of the call (also --drop-file=PATH); wins over line 1
//                    of the configuration file
//   /FD              the caller is on standard input and output
//   LOCAL            a test visit at the sysop's keyboard
//   /N, %IRQ%        an IRQ number: read as the BBS gives it, meaningless on Linux
//   STATUS           (alone) the status report
#pragma once

#include <string>
#include <vector>

struct DoorCommand {
  std::string configPath{};    // as typed, blanks inside kept; empty when none was named
  std::string dropFilePath{};  // --drop-file's path as typed; empty: line 1 of CONFIG
  bool dropFileNamed = false;  // --drop-file was given (with or without a path)
  int irqNumber = 0;
  bool useFossil = false;     // the word /FD
  bool localRun = false;      // the word LOCAL
  // The word is the whole command line (leading blanks aside, nothing after it).
  bool localAlone = false;    // LOCAL: the door asks for the name to play under
  bool statusReport = false;  // STATUS

  bool operator==(const DoorCommand&) const = default;
};

// argv[1..] as the door's words.
std::vector<std::string> CommandWords(int argc, char** argv);

// Reads the words. The IRQ keeps the old rule on the words other than --drop-file's,
// upper-cased and joined by blanks: with a "/" or "*" in them it is the numeric value of
// the two characters after the first "/" (of the first two with no "/"), or of the
// environment variable IRQ when "%IRQ%" is there too; else 0.
DoorCommand ParseDoorCommand(const std::vector<std::string>& words);
