/*
 * Pins the number of each drop-file kind, 0 to 11, and which of them count as PCBoard kinds, so
 * that inserting or reordering a kind fails here.
 */
#include "dropfiles/caller_record.h"

#include <gtest/gtest.h>

// The kinds keep the numbers BBS set-ups and the door's own records have always used.
TEST(DropKinds, KeepTheirNumbers) {
  struct Case {
    DropKind kind;
    int number;
    bool pcboard;
  };
  for (const Case& c : {
           Case{DropKind::kNone, 0, false},        Case{DropKind::kPcboardSys, 1, true},
           Case{DropKind::kUsersSys, 2, true},     Case{DropKind::kDoorSys, 3, false},
           Case{DropKind::kCallinfoBbs, 4, false}, Case{DropKind::kChainTxt, 5, false},
           Case{DropKind::kDorinfoDef, 6, false},  Case{DropKind::kSfdoorsDat, 7, false},
           Case{DropKind::kUserinfoDat, 8, false}, Case{DropKind::kGtuserBbs, 9, false},
           Case{DropKind::kTribbsSys, 10, false},  Case{DropKind::kDoor32Sys, 11, false},
       }) {
    EXPECT_EQ(KindNumber(c.kind), c.number);
    EXPECT_EQ(IsPcboardKind(c.kind), c.pcboard) << c.number;
  }
  // A record that nothing was read into has no kind; code can test for kNone to see whether a
  // reader has run.
  EXPECT_EQ(CallerRecord().DropFileKind, DropKind::kNone);
}
