// raffle.jnl: the round's journal. A change of the round (a caller's save, a draw, a
// reset) is written here whole and synced before the first of its files is touched, and
// removed once every file holds it; whoever takes the round's lock next and finds the
// journal finishes it (a complete one) or drops it (one cut short). Each step can be done
// again and gives the same files, so a journal finished twice does no harm.
//
// Lines end with LF; a path is its length in bytes, a blank and the path, so that any
// byte may stand in it:
//   raffle journal                          the first line
//   write <path> <offset> <cut> <n>         then the n bytes and a LF: the bytes go at
//                                           <offset>; cut 1: the file ends after them
//   rename <temp> <path>                    a staged file put in place of <path>
//   cut <path> <length>                     the file cut to <length> bytes
//   commit <hash>                           16 hex digits, FNV-1a 64 of every byte before
//                                           this line: the journal is complete
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kRoundJournalFile = "raffle.jnl";
// A staged file of a change is "." + the name of the file it replaces + this, beside it.
constexpr const char* kStagedSuffix = ".new";

struct JournalStep {
  enum Kind { kWrite, kRename, kCut };
  Kind kind = kWrite;
  std::string path;    // the file written, cut or replaced
  std::string temp;    // kRename: the staged file
  int64_t offset = 0;  // kWrite: where the bytes go; kCut: the length cut to
  std::string bytes;   // kWrite
  bool cutAfter = false;  // kWrite: the file ends after the bytes

  bool operator==(const JournalStep&) const = default;
};

struct RoundChange {
  std::vector<JournalStep> steps;  // in the order they are applied
};

JournalStep WriteStep(std::string path, int64_t offset, std::string bytes, bool cutAfter);
JournalStep RenameStep(std::string temp, std::string path);
JournalStep CutStep(std::string path, int64_t length);

// The journal's bytes, commit line included.
std::string JournalText(const RoundChange& change);

struct ParsedJournal {
  bool complete = false;  // a whole journal with its commit line and a matching hash
  RoundChange change;     // the steps, when complete
};
// Never throws: anything that is not a whole journal is one cut short.
ParsedJournal ParseJournal(std::string_view bytes);
