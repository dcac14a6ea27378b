/*
 * Checks that GameName trims the ends, raises ASCII letters and turns double quotes into
 * apostrophes, so a name fits inside the quoted fields of sold.dat.
 */
#include "raffle/game.h"

#include <gtest/gtest.h>

TEST(RaffleGame, NameTrimmedUpperCasedQuotesBecomeApostrophes) {
  struct Case {
    const char* full;
    const char* want;
  } cases[] = {
      {"  john doe  ", "JOHN DOE"},
      {"Jo \"Ace\" Smith", "JO 'ACE' SMITH"},
      {"\"", "'"},
      {"o'brien, pat", "O'BRIEN, PAT"},
      {"m\x81ller", "M\x81LLER"},  // PC-set letters stay as they are
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GameName(c.full), c.want) << c.full;
}
