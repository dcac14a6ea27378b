// A change of the round made as one commit through raffle.jnl (common/round_journal.h):
// a SIGKILL or a power cut at any instant leaves, to the next holder of the round's lock,
// every file of the change as it was before or as it is after, and no staged file behind.
// Everything here runs with the round's lock held.
#pragma once

#include <string>

#include "common/round_journal.h"
#include "platform/files.h"

// Stages `bytes` to replace `file` at the commit: written and synced beside it under its
// fixed staged name, and a rename step added to `change`. A device or a pipe is written
// at once instead (nothing to rename). DataFileError when the staged file cannot be made;
// `staged` removes what it holds when the change is not committed.
void StageRoundReplace(RoundChange& change, FileChanges& staged, const std::string& file, const std::string& bytes);
// The same for a file outside the round's own (a bulletin): PlatformError with the path.
void StageReplaceOnCommit(RoundChange& change, FileChanges& staged, const std::string& path,
                          const std::string& bytes);

// Adds the step that empties `file` at the commit, once it is known that the file can be
// written (DataFileError otherwise), so that the commit does not meet a file it cannot cut.
void StageRoundEmpty(RoundChange& change, const std::string& file);

// The journal written and synced, every step applied and synced in order, the journal
// removed. The write steps must come first: when one fails (a full disk, the file-size
// limit) they are all undone, the staged files and the journal removed, and the failure
// thrown as DataFileError with every file as it was. A failure after them throws too and
// leaves the journal, which the next holder of the lock finishes.
void CommitRoundChange(const RoundChange& change, FileChanges& staged);

// What a holder stopped in the middle left: a complete journal is finished, any other
// dropped, and staged files beside the round's replaced files (and the bulletins sysop.cfg
// names) removed. A journal whose steps touch anything but the round's own files (or a
// staged file by its fixed name) is dropped unapplied, and told: DataFileError of raffle.jnl
// naming the step, once (the journal is gone). The round's own files are plain names of the
// door directory; a rename may also put a bulletin sysop.cfg names now in place. Every step
// goes through platform/'s opens again as it is applied. DataFileError when a step fails;
// the journal then stays for the next try.
void FinishLeftRoundChange();
