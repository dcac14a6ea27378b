// The door configuration file (raffle.cfg, or whatever path the command tail names) is a
// text file, one value per line, each read whole (commas included):
//   1  path of the drop file: trimmed, then every %NAME% replaced by that environment
//      variable (see ExpandDropFilePath); --drop-file on the command line wins over it
//   2  name of the BBS            3  the sysop's first name     4  the sysop's last name
//   5  serial port, 6  node number: read only for GTUSER.BBS (missing or below 1: 1)
// Fewer than four lines is an error (62) through the toolkit trap.
#pragma once

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"

// Location number of the door configuration file in error reports.
constexpr int kConfigLocation = 10;

// The game's close of the door configuration file that InitDoor leaves open.
void CloseConfigFile();
// Whether the door configuration file InitDoor read is still open, and its lines (none
// once it is closed).
bool ConfigFileOpen();
const std::vector<std::string>& ConfigFileLines();

// Line 1 of the door configuration file as the drop-file path: trimmed, then every
// %NAME% replaced by the environment variable NAME (the name in any case). An unset
// %PCBDRIVE%, %PCBDIR%, %PCBNODE% or %WCNODEID% gives an empty text; any other unset
// name stays as written. The letters keep their case: files are found ignoring it, and
// messages name the path as the sysop wrote it.
std::string ExpandDropFilePath(const std::string& line);

// The door configuration file's lines (kept whole) and the caller-record values of lines
// 1-4: DropFilePath, BbsName, SysopFirstName, SysopLastName and SysopName. A missing file
// raises 53, fewer than four lines 62, a file that cannot be read its system error; each
// told to the sysop with `shownPath` (the path as typed; `path` when empty).
std::vector<std::string> ReadDoorConfig(const std::string& path, CallerRecord& rec,
                                        const std::string& shownPath = "");

// GTUSER.BBS serial port (index 4) or node (index 5) from the configuration lines: the
// numeric value of that line; a missing line or a value below 1 gives 1.
int ConfigNumberAtLeastOne(const std::vector<std::string>& lines, size_t index);
