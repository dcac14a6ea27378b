// The editor of the door configuration file raffle.cfg in the current directory. It
// knows the first four lines (drop-file path, BBS name, the sysop's first and last name),
// read whole and kept unchanged; a save writes exactly those four lines, so any further
// lines of the file are dropped.
#pragma once

#include <array>
#include <string>

constexpr const char* kDoorConfigFile = "raffle.cfg";

using DoorConfigLines = std::array<std::string, 4>;

// The first four lines; DataFileError naming the file when it is missing or shorter.
DoorConfigLines ReadDoorConfigLines(const std::string& file = kDoorConfigFile);
// Four plain lines, CR LF each.
std::string DoorConfigText(const DoorConfigLines& lines);

void EditDoorConfig();
