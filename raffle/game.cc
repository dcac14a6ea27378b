/*
 * Brings a name to one form: Al "Bo" Ray becomes AL 'BO' RAY.
 */
#include "raffle/game.h"

#include <algorithm>

#include "common/text.h"

std::string GameName(const std::string& fullName) {
  std::string name = ToUpper(Trim(fullName));
  std::replace(name.begin(), name.end(), '"', '\'');
  return name;
}
