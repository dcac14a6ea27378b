#include "raffle/visit.h"

#include <cstdio>
#include <cstdlib>

// Stands in for the game until the visit is built; the door still ends with 0 as BBS
// packages expect.
void RunVisit(int, char**) {
  std::fputs("raffle: caller visits are not available in this build yet\n", stderr);
  std::exit(0);
}
