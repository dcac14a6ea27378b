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
// when every step is the round's.
std::string StrayStep(const RoundChange& change) {
  const std::vector<std::string> elsewhere = PathsNamedElsewhere();
  for (const JournalStep& s : change.steps) {
    if (s.kind == JournalStep::kRename) {
      if (!AcceptableRename(s, elsewhere)) return "a rename of " + s.temp + " over " + s.path;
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
  } catch (const PlatformError&) {
    // What cannot be put back stays as the failure left it; the failure is what is told.
  }
}

void Apply(const JournalStep& s) {
  switch (s.kind) {
    case JournalStep::kWrite:
      WriteAtSynced(s.path, s.offset, s.bytes, s.cutAfter, s.cutAfter && s.offset == FileSize(s.path) ? "append" : "write");
      break;
    case JournalStep::kRename:
      // A staged file that is gone was renamed already: a complete journal names only
      // staged files that were there when it was written.
      if (EntryExists(s.temp)) RenameSynced(s.temp, s.path);
      break;
    case JournalStep::kCut:
      CutSynced(s.path, s.offset);
      break;
  }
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

void StageReplaceOnCommit(RoundChange& change, FileChanges& staged, const std::string& path,
                          const std::string& bytes) {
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
  try {
    WriteWholeSynced(kRoundJournalFile, JournalText(change));
  } catch (const PlatformError& e) {
    RemoveQuietly(kRoundJournalFile);
    Throw(kRoundJournalFile, e);
  }
  // From here the journal owns the staged files: a failure must leave them for it.
  staged.replaced.clear();

  std::vector<Before> applied;
  size_t i = 0;
  try {
    for (; i < change.steps.size() && change.steps[i].kind == JournalStep::kWrite; ++i) {
      applied.push_back(Capture(change.steps[i]));
      Apply(change.steps[i]);
    }
  } catch (const PlatformError& e) {
    for (auto b = applied.rbegin(); b != applied.rend(); ++b) PutBack(*b);
    RemoveStaged(change);
    RemoveQuietly(kRoundJournalFile);
    Throw(change.steps[i].path, e);
  }
  try {
    for (; i < change.steps.size(); ++i) Apply(change.steps[i]);
    // Not synced: a journal that a power cut brings back is this change, the last one made
    // (the next change's journal is synced with its folder, which makes this removal last
    // too), and doing it again changes nothing.
    RemoveFile(kRoundJournalFile);
  } catch (const PlatformError& e) {
    Throw(i < change.steps.size() ? change.steps[i].path : kRoundJournalFile, e);
  }
}

void FinishLeftRoundChange() {
  std::string stray;
  if (EntryExists(kRoundJournalFile)) {
    std::string path = kRoundJournalFile;
    try {
      ParsedJournal journal = ParseJournal(ReadFile(kRoundJournalFile));
      if (journal.complete) stray = StrayStep(journal.change);
      if (journal.complete && stray.empty()) {
        for (const JournalStep& s : journal.change.steps) {
          path = s.path;
          Apply(s);
        }
      }
      path = kRoundJournalFile;
      RemoveSynced(kRoundJournalFile);
    } catch (const PlatformError& e) {
      Throw(path, e);
    }
  }
  RemoveLeftStaged();
  // No change of this program's makes such a journal: whoever wrote it is told of once.
  if (!stray.empty())
    throw DataFileError(kRoundJournalFile, 0, "dropped unapplied: " + stray + " is not a change of the round's own files");
}
