// The door directory: the folder whose plain names platform/files.h opens (relative to its
// descriptor, never through a link).
#pragma once

// Makes the current directory the door directory (until then plain names are the current
// directory's, whatever it is at the time); a second call moves it. PlatformError when it
// cannot be opened.
void PinDoorDirectory();
// Its descriptor (AT_FDCWD before PinDoorDirectory).
int DoorDirectoryDescriptor();
// Plain names are the working directory's again.
void UnpinDoorDirectory();
