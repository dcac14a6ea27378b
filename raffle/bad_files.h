// The end of a visit that meets a round file it cannot use (missing or malformed) or a
// missing display file. The caller is told only that the raffle cannot open and that the
// sysop knows; the sysop gets the whole story (file, line, what is wrong) on the local
// screen, as a LINTEL.ERR line, and once the console is given back on standard error
// (unless that is the caller's line).
// The drop file is written back (ExitDoor "N"); nothing of the round is written.
#pragma once

#include <string>
#include <vector>

#include "common/data_file.h"

// The sysop's lines for the problem, each at most 78 characters.
std::vector<std::string> SysopProblemLines(const std::string& story);

// The LINTEL.ERR error number of a file problem: 53 when the file is missing, the number
// of the failing system call's error when one failed (70 permission denied, 61 disk
// full, ...), 62 when it ends before a value it must hold, 13 for a value of the wrong form.
int ErrorNumberOfProblem(const DataFileError& e);

[[noreturn]] void EndVisitOnBadFile(const DataFileError& e);
// The same for a save at Q that could not be made (the round is left as it was), told to
// the caller as tickets not saved rather than a raffle that cannot open.
[[noreturn]] void EndVisitOnFailedSave(const DataFileError& e);
// The display files a visit needs that are not in the door directory.
[[noreturn]] void EndVisitOnMissingScreens(const std::vector<std::string>& files);
