// The sysop's keys at the local console.
#pragma once

#include <string>

// KeyCode of a key text: code of the first character + 256 * code of the second.
int KeyCode(const std::string& key);

// Carries out one local key: the door's gDoor.LocalKeyHandler, which ReadInput calls for
// every non-empty local key.
void DispatchSysopKey(const std::string& key);
