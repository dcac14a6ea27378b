// raffle's --help and --version: asked for only by the one word as the whole command
// line, printed on standard output, and answered without touching a file or the console.
#pragma once

#include <string>

enum class InfoRequest { kNone, kHelp, kVersion };

// kHelp for exactly "--help" or "-h", kVersion for exactly "--version", as the only
// argument; anything else (a path that starts with a dash, more words) is kNone.
InfoRequest InfoRequestOf(int argc, char** argv);

// The whole usage text: the command forms and the environment settings the door reads.
std::string UsageText();
// "raffle (Brindle Raffle) VERSION\n" with the release version.
std::string VersionText();
