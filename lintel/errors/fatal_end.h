// The sysop's one line on standard error when the door ends on a fatal failure: the
// console's error screen is gone once the terminal is given back, so the line says what
// failed, on which file, why, the error number and whether LINTEL.ERR has it.
//
//   raffle: cannot read the door configuration file node1/raffle.cfg: File not found (error 53); logged in LINTEL.ERR
//
// Not written where standard error is the caller's connection (/FD outside a local run,
// or the same terminal or socket as the caller's line). The system log gets it always;
// where no system log listens, the door directory's FatalEndLogFile gets it instead, a
// line of CR LF text led by the date and time:
//
//   06-14-2031 10:00:05 raffle: cannot read the drop file node1/door.sys: File not found (error 53); logged in LINTEL.ERR
#pragma once

#include <optional>
#include <string>

#include "lintel/state/fatal_end_record.h"

// "WHAT FILE: REASON (error N); logged in LINTEL.ERR", leaving out what is empty: the
// system log's line.
std::string FatalEndText(const FatalEnd& end);
// The same for standard error: "PROGRAM: " before it and a newline after it.
std::string FatalEndLine(const std::string& program, const FatalEnd& end);

// The door directory's file of fatal ends when no system log listens: "raffle-errors.log".
std::string FatalEndLogFile(const std::string& program);

// Keeps the story of the fatal end under way. The first one noted is the cause and is
// kept: a later failure on the way out (the write-back of the drop file) does not replace it.
void NoteFatalEnd(const FatalEnd& end);
// The story noted and not yet told.
std::optional<FatalEnd> PendingFatalEnd();

// Tells the noted end as gDoor.ProgramName (else "door"): in the system log always, on
// standard error unless that is the caller's connection; then forgets it. Called once the console
// has been given back (RunUnderTrap does).
void TellFatalEnd();
