/*
 * Checks the file of the three winners' places: the placeholder text when nobody has won, a write
 * and read back of all places, and the errors for a file that ends too early.
 */
#include "common/winners_file.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

TEST(WinnersFile, ResetValuesByteExact) {
  EXPECT_EQ(WinnersText(NoWinners()),
            "\"Nobody\",\"NO Ticket\"\r\n\"Nobody\",\"NO Ticket\"\r\n\"Nobody\",\"NO Ticket\"\r\n");
}

TEST(WinnersFile, WriteThenReadAllThreePlaces) {
  TempDir dir;
  Winners w = {{{"ALICE", "ABCD1"}, {"BOB", "EFGH22"}, {"CAROL", "IJKL333"}}};
  WriteWinners(w, dir / "winner.dat");
  EXPECT_EQ(ReadBytes(dir / "winner.dat"), "\"ALICE\",\"ABCD1\"\r\n\"BOB\",\"EFGH22\"\r\n\"CAROL\",\"IJKL333\"\r\n");
  EXPECT_EQ(ReadWinners(dir / "winner.dat"), w);
  // The second write has to replace the earlier winners completely, and the placeholders read back
  // like any other name and code.
  WriteWinners(NoWinners(), dir / "winner.dat");
  for (const TicketLine& place : ReadWinners(dir / "winner.dat")) {
    EXPECT_EQ(place.name, "Nobody");
    EXPECT_EQ(place.code, "NO Ticket");
  }
}

TEST(WinnersFile, FewerThanThreePlacesIsAnError) {
  struct { const char* text; const char* message; } cases[] = {
      {"\"A\",\"B1\"\r\n\"C\",\"D2\"\r\n", "winner.dat line 3: third place's name is missing"},
      {"\"A\",\"B1\"\r\n\"C\"\r\n", "winner.dat line 3: second place's ticket code is missing"},
      {"", "winner.dat line 1: first place's name is missing"},
  };
  for (auto& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseWinners("winner.dat", c.text); }), c.message);
}
