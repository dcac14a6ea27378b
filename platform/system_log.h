// The system log: a fatal end is told there too, so that the sysop finds it
// (journalctl -t raffle) whatever the BBS shows or keeps of the door's own output.
#pragma once

#include <string>

// One error-priority line under `ident` ("raffle", "drawdesk"), with the process id.
// False when no system log listens (no /dev/log, as in many containers): the line went
// nowhere, and the caller may keep it elsewhere.
bool SystemLogError(const std::string& ident, const std::string& line);
