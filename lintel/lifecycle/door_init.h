// Door start-up: the command tail, the door configuration file (door_config.h), the
// drop file, the status line and the caller's line.
#pragma once

#include "dropfiles/caller_record.h"
#include "platform/clock.h"

// Sets up the whole call from gDoor.Command and the game's settings. Returns when the
// call is ready; ends the program (EndDoorProgram) on a configuration failure, and raises
// toolkit errors for a missing or short configuration file, so it must run under
// RunUnderTrap. It starts the local console itself as soon as the command says whether
// standard input/output are the caller's line (/FD outside a local run), then installs
// the door's signal handlers: the program entry starts neither.
void InitDoor();

// The values of a local run at the sysop's keyboard, from the clock time `now`.
void SetLocalRunValues(CallerRecord& rec, const ClockTime& now);
