// A change of the round made as one commit through raffle.jnl (common/round_journal.h):
// a SIGKILL or a power cut at any instant leaves, to the next holder of the round's lock,
// every file of the change as it was before or as it is after, and no staged file behind;
// a commit returns only once its change is durable. Everything here runs with the round's
// lock held. docs/durability.md gives the argument.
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

// The change made as one commit. A change of writes alone (a caller's save) appends its
// record to the journal and syncs it, the one wait for the disk, then makes its writes
// without syncs and marks the record done; once the journal has grown past a bound, the
// files its records changed are synced first and the journal started again. Any other
// change (a rename or a cut among its steps), or any change where the boot's id cannot be
// read, syncs what the journal's records changed, then stands alone in the journal: the
// journal written and synced, every step applied and synced in order, the journal
// removed. The write steps must come first: when one fails (a full disk, the file-size
// limit) they are all undone, the record taken off the journal again (the staged files
// removed), and the failure thrown as DataFileError with every file as it was. A failure
// after them throws too and leaves the journal, which the next holder of the lock finishes.
void CommitRoundChange(const RoundChange& change, FileChanges& staged);

// What a holder stopped in the middle left, at the taking of the lock. Records cut short
// are dropped. When the last record was written in this boot of the machine (a journal
// holds the records of one boot), it is made again unless marked done (a kill stopped it);
// when it was written in another boot (a power cut may have lost any write not synced) or
// has no boot, every record is made again, in order. Either way the files are then synced and the journal removed;
// a journal of records all done stays, for the saves to come. Staged files beside the
// round's replaced files (and the bulletins sysop.cfg names) are removed when the journal
// shows that a change may have left some. A journal whose records to be made again hold a
// step that touches anything but the round's own files (or a staged file by its fixed
// name) is dropped unapplied, and told: DataFileError of raffle.jnl naming the step, once
// (the journal is gone). The round's own files are plain names of the door directory; a
// rename may also put a bulletin sysop.cfg names now in place. Every step goes through
// platform/'s opens again as it is applied. DataFileError when a step fails; the journal
// then stays for the next try.
void FinishLeftRoundChange();

// What FinishLeftRoundChange learnt of the journal holds while the lock is held, so that a
// commit need not read the journal again; the lock's release forgets it, and takes off the
// journal the note of a change that staged files and was given up (its staged files gone).
void ForgetRoundJournal();
