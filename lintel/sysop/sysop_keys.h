// The sysop's keys at the local console, the chat and the shell.
#pragma once

#include <cstdint>
#include <string>

// KeyCode of a key text: code of the first character + 256 * code of the second.
int KeyCode(const std::string& key);

// Carries out one local key (called by ReadInput for every non-empty local key).
void DispatchSysopKey(const std::string& key);

void SysopChat();
// F5: the caller is told the sysop stepped out, the sysop's shell runs on the console's
// terminal, and the answer it interrupted goes on.
void RunSysopShell();
// Redraws rows 1-23 of a saved image on both screens.
void RestoreScreen(const uint16_t image[2000]);
