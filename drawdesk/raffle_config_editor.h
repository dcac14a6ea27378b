// The editor of sysop.cfg: shows the sixteen values, changes them in memory, and on
// "Quit and Save" replaces the file and offers to make the tickets left the round's
// total (tickleft.dat). Nothing typed is checked: a date or a prize count is stored as
// given.
#pragma once

void EditRaffleConfig();
