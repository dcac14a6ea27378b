// The sysop's shell (F5).
#pragma once

// F5: the caller is told the sysop stepped out, the sysop's shell runs on the console's
// terminal, and the answer it interrupted goes on.
void RunSysopShell();
