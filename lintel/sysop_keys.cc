#include "lintel/sysop_keys.h"

int KeyCode(const std::string& key) {
  int first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  int second = key.size() < 2 ? 0 : static_cast<unsigned char>(key[1]);
  return first + 256 * second;
}

// The sysop's commands are not carried out yet: every local key is taken as typed only.
void DispatchSysopKey(const std::string&) {}
