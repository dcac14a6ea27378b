// A caller's visit: the game from the toolkit's start to ExitDoor.
#pragma once

// Runs one caller's visit; never returns normally (every visit ends the program in
// ExitDoor or the toolkit's fatal path). argc/argv are main's, untouched.
[[noreturn]] void RunVisit(int argc, char** argv);
