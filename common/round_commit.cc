#include "common/round_commit.h"

#include <algorithm>
#include <optional>
#include <cctype>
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

// The files a write or a cut step may touch: the round's own, by their plain names.
bool RoundFile(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name : {kPlayersFile, kSoldFile, kTicketsLeftFile, kRaffleLogFile, kTempWinners, kWinnersFile})
    if (lower == name) return true;
  for (const char* name : kLeagueRoundFiles)
    if (lower == name) return true;
  return false;
}

bool Acceptable(const RoundChange& change) {
  for (const JournalStep& s : change.steps) {
    if (s.kind == JournalStep::kRename) {
      if (s.temp != ReplacementTempPath(s.path, kStagedSuffix)) return false;
    } else if (!RoundFile(s.path) || s.offset < 0) {
      return false;
    }
  }
  return true;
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
  try {
    RaffleConfig config = ReadRaffleConfig();
    replaced.push_back(config.colorBulletinPath);
    replaced.push_back(config.monoBulletinPath);
  } catch (const DataFileError&) {
    // Without sysop.cfg no draw could have staged a bulletin.
  }
  try {
    if (std::optional<std::string> page = ReadStandingsPagePath()) replaced.push_back(*page);
  } catch (const DataFileError&) {
    // Without a readable standings.cfg no change could have staged a page.
  }
  for (const std::string& file : replaced) {
    if (file.find_first_not_of(' ') == std::string::npos) continue;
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
  if (EntryExists(kRoundJournalFile)) {
    std::string path = kRoundJournalFile;
    try {
      ParsedJournal journal = ParseJournal(ReadFile(kRoundJournalFile));
      if (journal.complete && Acceptable(journal.change)) {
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
}
