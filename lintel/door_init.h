// Door start-up: the command tail, the door configuration file, the drop file, the
// status line and the caller's line.
#pragma once

#include <string>

// The command tail as the door compares it: argv[1..] joined by single blanks, leading
// blanks removed, letters upper-cased.
std::string CommandTail(int argc, char** argv);

// Sets up the whole call from gDoor.CommandLine and the game's settings. Returns when the
// call is ready; ends the program on a configuration failure.
void InitDoor();

// The game's close of the door configuration file that InitDoor leaves open.
void CloseConfigFile();
