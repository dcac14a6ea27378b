// A caller's visit: the game from the toolkit's start to ExitDoor.
#pragma once

#include "lintel/state/door_command.h"

// Runs one caller's visit for the parsed command line; never returns normally (every
// visit ends the program in ExitDoor, status 0, or the toolkit's fatal path, status 1).
[[noreturn]] void RunVisit(const DoorCommand& command);
