// raffle.jnl: the round's journal. Every change of the round (a caller's save, a draw, a
// reset) is written here as a record, and the record synced, before the first of its
// files is touched; whoever takes the round's lock next finishes what a holder stopped in
// the middle left (common/round_commit.h). Each step can be done again and gives the same
// files, so a record applied twice does no harm.
//
// The journal is a log: a caller's save appends its record and applies it without syncing
// the files (the record is what makes it durable); the records pile up until a checkpoint
// syncs the files they wrote and starts the journal again. A change that replaces files (a
// draw, a reset, the league's changes) stands alone in the journal, as the only record,
// and removes the journal once its files are synced.
//
// Lines end with LF; a path is its length in bytes, a blank and the path, so that any
// byte may stand in it. A record:
//   raffle journal                          its first line
//   log <generation> <boot>                 16 hex digits, the same in every record of the
//                                           journal (a journal started again gets another),
//                                           and the kernel's boot id when the record was
//                                           written ("-" when it could not be read); a
//                                           journal of earlier versions, one record, has no
//                                           such line
//   write <path> <offset> <cut> <n>         then the n bytes and a LF: the bytes go at
//                                           <offset>; cut 1: the file ends after them
//   rename <temp> <path>                    a staged file put in place of <path>
//   cut <path> <length>                     the file cut to <length> bytes
//   commit <hash>                           16 hex digits, FNV-1a 64 of every byte of the
//                                           record before this line: the record is complete
//   done                                    (appended later, not synced) its steps are made;
//                                           in the boot that wrote it, the record is read
//                                           without its hash checked
// After the records, a change about to stage files beside the ones it replaces writes the
// line "staging" (synced): whoever finds it, or a record not done, looks for staged files a
// stopped change left. Records follow each other; reading stops at the first bytes that are not a complete
// record of the same generation (one a kill or a power cut cut short).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kRoundJournalFile = "raffle.jnl";
// A staged file of a change is "." + the name of the file it replaces + this, beside it.
constexpr const char* kStagedSuffix = ".new";
// The line that marks a record's steps as made.
constexpr std::string_view kJournalDoneLine = "done\n";
// The note after the records of a change that stages files.
constexpr std::string_view kJournalStagingNote = "staging\n";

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

// What a record's log line says; an empty generation: no log line.
struct JournalTag {
  std::string generation;
  std::string boot;
};

// One record's bytes, commit line included (no done line).
std::string JournalText(const RoundChange& change, const JournalTag& tag = {});

struct JournalRecord {
  RoundChange change;
  JournalTag tag;     // generation "": a record of earlier versions, alone in its journal
  bool done = false;  // a done line follows it
};

struct ParsedJournal {
  std::vector<JournalRecord> records;  // the complete records, in order
  size_t end = 0;                      // where they end (done line included); the rest is cut short
};
// Never throws: bytes that are not a complete record end the journal. A record marked done
// whose boot is `trustedBoot` is read without its hash checked: written whole and then
// marked in this boot, the page cache holds it as it was written.
ParsedJournal ParseJournal(std::string_view bytes, std::string_view trustedBoot = "");

// A generation other than `previous` ("" when there is none: any will do).
std::string NextJournalGeneration(const std::string& previous);
