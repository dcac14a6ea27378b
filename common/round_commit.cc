#include "common/round_commit.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <vector>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/raffle_log.h"
#include "common/standings_config.h"
#include "common/ticket_lines.h"
#include "common/tickets_left.h"
#include "common/winners_file.h"
#include "platform/boot.h"

namespace {

constexpr const char* kTempWinners = "tempwin.dat";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool NamedIn(const std::string& path, std::initializer_list<const char*> names) {
  std::string lower = Lower(path);
  for (const char* name : names)
    if (lower == name) return true;
  return false;
}

bool LeagueFile(const std::string& path) {
  std::string lower = Lower(path);
  for (const char* name : kLeagueRoundFiles)
    if (lower == name) return true;
  return false;
}

// The files a write or a cut step may touch: the round's own and the league's, by their
// plain names (no folder, no "..", no absolute path: names of the door directory, which
// platform/ never opens through a link).
bool RoundFile(const std::string& path) {
  return NamedIn(path, {kPlayersFile, kSoldFile, kTicketsLeftFile, kRaffleLogFile, kTempWinners, kWinnersFile}) ||
         LeagueFile(path);
}

// The files a change may replace that the sysop's settings name wherever they like: the
// bulletins of sysop.cfg and the standings page of standings.cfg (none of what cannot be
// read).
std::vector<std::string> PathsNamedElsewhere() {
  std::vector<std::string> paths;
  try {
    RaffleConfig config = ReadRaffleConfig();
    paths.push_back(config.colorBulletinPath);
    paths.push_back(config.monoBulletinPath);
  } catch (const DataFileError&) {
    // Without sysop.cfg no draw could have staged a bulletin.
  }
  try {
    if (std::optional<std::string> page = ReadStandingsPagePath()) paths.push_back(*page);
  } catch (const DataFileError&) {
    // Without a readable standings.cfg no change could have staged a page.
  }
  std::erase_if(paths, [](const std::string& p) { return p.find_first_not_of(' ') == std::string::npos; });
  return paths;
}

// A rename puts a staged file, by its fixed name beside its file, in place of one of the
// round's replaced files, or of a file the settings name now (its path found again the way
// the change found it).
bool AcceptableRename(const JournalStep& s, const std::vector<std::string>& elsewhere) {
  if (NamedIn(s.path, {kWinnersFile, kTicketsLeftFile, kPlayersFile}) || LeagueFile(s.path))
    return s.temp == "." + s.path + kStagedSuffix;
  for (const std::string& path : elsewhere)
    if (s.path == ReplacementTarget(path) && s.temp == ReplacementTempPath(path, kStagedSuffix)) return true;
  return false;
}

// The first step that reaches beyond the round's own files, told as what it names; ""
// when every step is the round's. The paths the settings name are read once, and only for
// a rename.
std::string StrayStep(const RoundChange& change, std::optional<std::vector<std::string>>& elsewhere) {
  for (const JournalStep& s : change.steps) {
    if (s.kind == JournalStep::kRename) {
      if (!elsewhere) elsewhere = PathsNamedElsewhere();
      if (!AcceptableRename(s, *elsewhere)) return "a rename of " + s.temp + " over " + s.path;
    } else if (!RoundFile(s.path) || s.offset < 0) {
      return (s.kind == JournalStep::kWrite ? "a write to " : "a cut of ") + s.path;
    }
  }
  return "";
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

[[noreturn]] void Throw(const std::string& path, const PlatformError& e) { throw DataFileErrorOf(NameOf(path), e); }

// What a write step changes, kept to put it back.
struct Before {
  std::string path;
  int64_t size = -1;  // -1: the file was not there
  int64_t offset = 0;
  std::string bytes;  // the bytes the write covers (and cuts off)
};

Before Capture(const JournalStep& s) {
  Before b;
  b.path = s.path;
  b.size = FileSize(s.path);
  b.offset = s.offset;
  if (b.size > s.offset) {
    size_t span = s.cutAfter ? static_cast<size_t>(b.size - s.offset) : s.bytes.size();
    b.bytes = ReadAt(s.path, s.offset, span);
  }
  return b;
}

void PutBack(const Before& b) {
  try {
    if (b.size < 0) {
      RemoveSynced(ResolvePath(b.path));
      return;
    }
    if (!b.bytes.empty()) WriteAtSynced(b.path, b.offset, b.bytes, false, "write");
    CutSynced(b.path, b.size);
  } catch (const PlatformError& e) {
    // What cannot be put back stays as the failure left it; the failure is what is told.
  }
}

enum class Sync { kEach, kLater };

// One step made; with Sync::kLater its bytes are left to a later sync of its file (a
// rename is always synced with its folder). `size` is the file's length before, when known.
void Apply(const JournalStep& s, Sync sync, int64_t size = -2) {
  switch (s.kind) {
    case JournalStep::kWrite: {
      if (size == -2) size = FileSize(s.path);
      const std::string action = s.cutAfter && s.offset == size ? "append" : "write";
      if (sync == Sync::kEach)
        WriteAtSynced(s.path, s.offset, s.bytes, s.cutAfter, action);
      else
        WriteAtUnsynced(s.path, s.offset, s.bytes, s.cutAfter, action);
      break;
    }
    case JournalStep::kRename:
      // A staged file that is gone was renamed already: a complete journal names only
      // staged files that were there when it was written.
      if (EntryExists(s.temp)) RenameSynced(s.temp, s.path);
      break;
    case JournalStep::kCut:
      if (sync == Sync::kEach)
        CutSynced(s.path, s.offset);
      else
        CutUnsynced(s.path, s.offset);
      break;
  }
}

// The files the records write or cut, each once, in the order first met.
std::vector<std::string> TouchedBy(const std::vector<JournalRecord>& records) {
  std::vector<std::string> files;
  for (const JournalRecord& r : records)
    for (const JournalStep& s : r.change.steps)
      if (s.kind != JournalStep::kRename && RoundFile(s.path) &&
          std::find(files.begin(), files.end(), s.path) == files.end())
        files.push_back(s.path);
  return files;
}

// The checkpoint: every file the journal's records changed, and the door directory (a
// file a record made), synced, so that the records are no longer needed.
void SyncTouched(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    try {
      SyncFile(file);
    } catch (const PlatformError& e) {
      Throw(file, e);
    }
  }
  try {
    SyncFolderOf(kRoundJournalFile);
  } catch (const PlatformError& e) {
    Throw(kRoundJournalFile, e);
  }
}

// The files the journal's records changed, read from it (at a checkpoint).
std::vector<std::string> FilesOfTheLog() {
  return TouchedBy(ParseJournal(ReadFile(kRoundJournalFile), BootId()).records);
}

// What the holder of the lock knows of raffle.jnl: set by FinishLeftRoundChange, kept up
// by the commits, forgotten when the lock goes.
struct JournalState {
  bool known = false;
  FileIdentity identity;             // raffle.jnl as last seen (size -1: not there)
  int64_t end = 0;                   // where its records end (the staging note may follow)
  std::string generation;            // of its records, or of the last it held
};
JournalState gJournal;

// A journal past this is started again at the next save, after a checkpoint.
constexpr int64_t kCheckpointBytes = 32 * 1024;

bool OnlyWrites(const RoundChange& change) {
  return std::all_of(change.steps.begin(), change.steps.end(),
                     [](const JournalStep& s) { return s.kind == JournalStep::kWrite; });
}

void RemoveQuietly(const std::string& path) {
  try {
    RemoveSynced(path);
  } catch (const PlatformError&) {
  }
}

void RemoveStaged(const RoundChange& change) {
  for (const JournalStep& s : change.steps)
    if (s.kind == JournalStep::kRename) RemoveQuietly(s.temp);
}

void RemoveLeftStaged() {
  std::vector<std::string> replaced = {kWinnersFile, kTicketsLeftFile, kPlayersFile};
  for (const char* name : kLeagueRoundFiles) replaced.push_back(name);
  for (const std::string& path : PathsNamedElsewhere()) replaced.push_back(path);
  for (const std::string& file : replaced) {
    try {
      std::string staged = ReplacementTempPath(file, kStagedSuffix);
      if (EntryExists(staged)) RemoveSynced(staged);
    } catch (const PlatformError& e) {
      Throw(file, e);
    }
  }
}

}  // namespace

namespace {

struct Finished {
  std::string stray;        // the step of a journal dropped unapplied, "" when none was
  bool lookForStaged = false;  // a change may have been stopped with files staged
};
Finished FinishJournal();
void TellStray(const std::string& stray);

// The journal as the lock's holder left it; finished first when the lock was not taken
// through LockRound (or the file changed under it).
JournalState& CurrentJournal() {
  if (gJournal.known) {
    FileIdentity now;
    try {
      now = IdentityOf(kRoundJournalFile);
    } catch (const PlatformError& e) {
      Throw(kRoundJournalFile, e);
    }
    if (now.size == gJournal.identity.size && (now.size < 0 || now.SameFile(gJournal.identity))) return gJournal;
  }
  // The change's own staged files are there already: only the journal is finished.
  TellStray(FinishJournal().stray);
  return gJournal;
}

void SeeJournal(JournalState& j) {
  try {
    j.identity = IdentityOf(kRoundJournalFile);
  } catch (const PlatformError&) {
    j.known = false;
  }
}

// Before a change stages its first file: the note, synced, that tells the next holder to
// look for staged files should the change be stopped before its record is written.
void NoteStaging() {
  JournalState& j = CurrentJournal();
  if (j.identity.size > j.end) return;  // noted already
  try {
    WriteAtEndSynced(kRoundJournalFile, j.end, std::string(kJournalStagingNote));
  } catch (const PlatformError&) {
    // A journal that cannot be written fails the commit: the change's staged files go
    // with its failure, and what cannot be staged is told by its own name.
  }
  SeeJournal(j);
}

// A caller's save: its record appended to the journal and synced (the one wait for the
// disk), its writes made without syncs, the record marked done.
void LogAndApply(const RoundChange& change, JournalState& j) {
  int64_t at = j.end;
  std::string generation = j.generation;
  try {
    if (at >= kCheckpointBytes || (at > 0 && generation.empty())) {
      SyncTouched(FilesOfTheLog());
      CutUnsynced(kRoundJournalFile, 0);
      at = 0;
    }
  } catch (const PlatformError& e) {
    j.known = false;
    Throw(kRoundJournalFile, e);
  } catch (...) {
    j.known = false;
    throw;
  }
  // A journal started again gets a generation of its own: should a power cut undo the cut
  // to 0 but keep this record, the older records behind it are not read as this journal's.
  if (at == 0) generation = NextJournalGeneration(generation);
  const std::string record = JournalText(change, {generation, BootId()});
  try {
    WriteAtEndSynced(kRoundJournalFile, at, record);
  } catch (const PlatformError& e) {
    j.known = false;
    Throw(kRoundJournalFile, e);
  }

  std::vector<Before> applied;
  size_t i = 0;
  try {
    for (; i < change.steps.size(); ++i) {
      applied.push_back(Capture(change.steps[i]));
      Apply(change.steps[i], Sync::kLater, applied.back().size);
    }
  } catch (const PlatformError& e) {
    // Put back for good, then the record taken off the journal for good: until then a
    // next holder makes the whole change, after it none of it.
    for (auto b = applied.rbegin(); b != applied.rend(); ++b) PutBack(*b);
    try {
      if (at == 0)
        RemoveSynced(kRoundJournalFile);  // it held nothing else
      else
        CutSynced(kRoundJournalFile, at);
    } catch (const PlatformError&) {
    }
    j.known = false;
    Throw(change.steps[i].path, e);
  }
  // For the next holder in this boot; not synced: after a power cut every record is made
  // again. Without it the next holder makes this change again, which changes nothing.
  j.end = at + static_cast<int64_t>(record.size());
  try {
    WriteAt(kRoundJournalFile, j.end, std::string(kJournalDoneLine));
    j.end += static_cast<int64_t>(kJournalDoneLine.size());
  } catch (const PlatformError&) {
  }
  j.generation = generation;
  SeeJournal(j);
}

// A change that replaces or empties files: alone in the journal, each step synced, the
// journal removed.
void CommitAlone(const RoundChange& change, FileChanges& staged, JournalState& j) {
  const std::string generation = NextJournalGeneration(j.generation);
  try {
    // The log's records made durable in their files, as the journal is written over.
    if (j.end > 0) SyncTouched(FilesOfTheLog());
    j.end = 0;
    WriteWholeSynced(kRoundJournalFile, JournalText(change, {generation, BootId()}));
  } catch (const PlatformError& e) {
    RemoveStaged(change);
    RemoveQuietly(kRoundJournalFile);
    j.known = false;
    Throw(kRoundJournalFile, e);
  } catch (...) {
    j.known = false;
    throw;
  }
  // From here the journal owns the staged files: a failure must leave them for it.
  staged.replaced.clear();
  j.known = false;

  std::vector<Before> applied;
  size_t i = 0;
  try {
    for (; i < change.steps.size() && change.steps[i].kind == JournalStep::kWrite; ++i) {
      applied.push_back(Capture(change.steps[i]));
      Apply(change.steps[i], Sync::kEach, applied.back().size);
    }
  } catch (const PlatformError& e) {
    for (auto b = applied.rbegin(); b != applied.rend(); ++b) PutBack(*b);
    RemoveStaged(change);
    RemoveQuietly(kRoundJournalFile);
    Throw(change.steps[i].path, e);
  }
  try {
    for (; i < change.steps.size(); ++i) Apply(change.steps[i], Sync::kEach);
    // Not synced: a journal that a power cut brings back is this change, the last one made
    // (the next change's journal is synced with its folder, which makes this removal last
    // too), and doing it again changes nothing.
    RemoveFile(kRoundJournalFile);
  } catch (const PlatformError& e) {
    Throw(i < change.steps.size() ? change.steps[i].path : kRoundJournalFile, e);
  }
  j.known = true;
  j.generation = generation;
  SeeJournal(j);
}

}  // namespace

void StageReplaceOnCommit(RoundChange& change, FileChanges& staged, const std::string& path,
                          const std::string& bytes) {
  NoteStaging();
  size_t before = staged.replaced.size();
  StageReplace(staged, path, bytes, kStagedSuffix);
  if (staged.replaced.size() > before) {
    const FileChanges::Replacement& r = staged.replaced.back();
    change.steps.push_back(RenameStep(r.temp, r.target));
  }
}

void StageRoundReplace(RoundChange& change, FileChanges& staged, const std::string& file, const std::string& bytes) {
  try {
    StageReplaceOnCommit(change, staged, file, bytes);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(file, e);
  }
}

void StageRoundEmpty(RoundChange& change, const std::string& file) {
  try {
    CheckCanEmpty(file);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(file, e);
  }
  change.steps.push_back(CutStep(file, 0));
}

void CommitRoundChange(const RoundChange& change, FileChanges& staged) {
  JournalState& j = CurrentJournal();
  // Without the boot's id a power cut could not be told from a kill: every change is
  // then made durable before the next.
  if (OnlyWrites(change) && !BootId().empty())
    LogAndApply(change, j);
  else
    CommitAlone(change, staged, j);
}

namespace {

// The journal's part of FinishLeftRoundChange: gJournal set to what is left.
Finished FinishJournal() {
  gJournal = {};
  Finished finished;
  std::string path = kRoundJournalFile;
  try {
    if (FileSize(kRoundJournalFile) >= 0) {
      std::string bytes = ReadFile(kRoundJournalFile);
      const std::string& boot = BootId();
      ParsedJournal journal = ParseJournal(bytes, boot);
      // The same boot: the page cache holds every change made, and only the last record
      // may have been stopped in the middle (a journal holds the records of one boot: the
      // first holder in a boot finishes and removes any other's). Another boot (or none
      // known): a power cut may have lost any change not synced, and every record is made
      // again, in order.
      const bool sameBoot = !boot.empty() && !journal.records.empty() && journal.records.back().tag.boot == boot;
      const bool made = sameBoot && journal.records.back().done;
      // The steps of every record to be made again are checked first.
      std::optional<std::vector<std::string>> elsewhere;
      if (!made)
        for (const JournalRecord& r : journal.records)
          if (finished.stray.empty()) finished.stray = StrayStep(r.change, elsewhere);
      // Bytes after the records: a record cut short, or the note of a change staging files.
      finished.lookForStaged = journal.end < bytes.size();
      if (!finished.stray.empty() || journal.records.empty()) {
        // Dropped: what its records may have made stays made.
        if (!journal.records.empty()) SyncTouched(TouchedBy(journal.records));
        RemoveSynced(kRoundJournalFile);
        finished.lookForStaged = true;
      } else if (made) {
        if (journal.end < bytes.size()) CutUnsynced(kRoundJournalFile, static_cast<int64_t>(journal.end));
        gJournal.end = static_cast<int64_t>(journal.end);
        gJournal.generation = journal.records[0].tag.generation;
      } else {
        for (size_t r = sameBoot ? journal.records.size() - 1 : 0; r < journal.records.size(); ++r) {
          for (const JournalStep& s : journal.records[r].change.steps) {
            path = s.path;
            Apply(s, Sync::kLater);
          }
        }
        path = kRoundJournalFile;
        SyncTouched(TouchedBy(journal.records));
        RemoveSynced(kRoundJournalFile);
        finished.lookForStaged = true;
      }
    }
    path = kRoundJournalFile;
    gJournal.identity = IdentityOf(kRoundJournalFile);
  } catch (const PlatformError& e) {
    Throw(path, e);
  }
  gJournal.known = true;
  return finished;
}

// No change of this program's makes such a journal: whoever wrote it is told of once.
void TellStray(const std::string& stray) {
  if (!stray.empty())
    throw DataFileError(kRoundJournalFile, 0, "dropped unapplied: " + stray + " is not a change of the round's own files");
}

}  // namespace

void FinishLeftRoundChange() {
  Finished finished = FinishJournal();
  if (finished.lookForStaged) RemoveLeftStaged();
  TellStray(finished.stray);
}

void ForgetRoundJournal() {
  // A change that noted its staging and was then given up has removed its staged files:
  // its note goes too. (One stopped by a kill keeps it, for the next holder.)
  if (gJournal.known && gJournal.identity.size > gJournal.end) {
    try {
      FileIdentity now = IdentityOf(kRoundJournalFile);
      if (now.size == gJournal.identity.size && now.SameFile(gJournal.identity)) {
        if (gJournal.end == 0)
          RemoveFile(kRoundJournalFile);
        else
          CutUnsynced(kRoundJournalFile, gJournal.end);
      }
    } catch (const PlatformError&) {
    }
  }
  gJournal = {};
}
