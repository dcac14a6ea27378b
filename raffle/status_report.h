// The status report: `raffle STATUS` writes status.txt for the sysop or a BBS event and
// ends, without the toolkit, a drop file or a caller.
#pragma once

#include <string>

// Prints the banner on the local console, reads tickleft.dat, sysop.cfg and players.dat
// (created empty when missing) in the working directory and replaces status.txt. When
// tickleft.dat or sysop.cfg is missing or malformed it says so, naming the file, and
// leaves status.txt alone (on standard error and in the system log). Returns the program's
// exit code: 0 with the report written, 1 when it could not be.
int RunStatusReport();
