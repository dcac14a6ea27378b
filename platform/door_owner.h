// Whoever starts a program, it acts on the door directory as the directory's owner: run
// as root in a directory another user owns (the BBS's user), the process becomes that user
// before it reads anything there, so that whatever that user has put in the directory
// (a link, a sysop.cfg naming a bulletin elsewhere) reaches only what the user may reach,
// and every file the program makes belongs to that user.
#pragma once

// Pins the current directory as the door directory (PinDoorDirectory) and, when the
// process is root and the directory's owner is not, takes on the owner's user id, the
// directory's group and the owner's supplementary groups (those of the user database, or
// none when it has no entry), then checks that root cannot be had back. PlatformError,
// with the owner and the system's reason, when any of it fails: the program must stop
// before it touches the directory.
void EnterDoorDirectoryAsOwner();
