// The system log: a fatal end is told there too, so that the sysop finds it
// (journalctl -t raffle) whatever the BBS shows or keeps of the door's own output.
#pragma once

#include <string>

// One error-priority line under `ident` ("raffle", "drawdesk"), with the process id.
// Nothing is reported back: a system without a log leaves nothing further to do.
void SystemLogError(const std::string& ident, const std::string& line);
