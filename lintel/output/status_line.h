// The sysop's rows 24 and 25: the status line (and the time accounting it keeps current)
// or the help line with the sysop's keys.
#pragma once

#include <cstdint>

// Recomputes the minutes in the door, MinutesUsed and MinutesLeft (never below 0); draws
// rows 24-25 only when LocalScreenOn.
void DrawStatusLine();
// The same recount without drawing: the time limit is tested whenever time has passed it,
// not only at the status line's marks.
void RecountMinutes();
// Seconds from now until MinutesLeft first falls below 2 (0 when it has); the line gives
// up a send that makes no progress then.
int SecondsUntilTimeIsUp();
// The minutes in the door as the last DrawStatusLine counted them.
int MinutesInDoor();

// Switches rows 24-25 between the help line and the status line.
void ToggleHelpLine();

// Copies the 2000 cells of the caller's picture (caller_picture.h): the local screen as
// the caller sees it, kept even while the local screen is off.
void SaveCallerPicture(uint16_t buffer[2000]);
