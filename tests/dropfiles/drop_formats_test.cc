/*
 * Checks the table of drop-file formats and the lookups built on it: from a path to a kind, from a
 * kind to its row and error location, and from the table to the lists of names shown to users. The
 * rows must stand in the order of the kind numbers, which is also the order names are tried in. A
 * row without a write function marks a format that is read only.
 */
#include "dropfiles/drop_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(DropFileKinds, ByTheEndOfThePath) {
  struct Case {
    const char* path;
    DropKind kind;
  };
  // The match is on the end of the path and on exact case, so callers must upper-case the path
  // first. One character is allowed after DORINFO, which accepts DORINFOA.DEF and refuses
  // DORINFO12.DEF. No separator is needed before the name: XDOOR32.SYS still counts as DOOR32.SYS.
  for (const Case& c : {
           Case{"C:\\PCB\\PCBOARD.SYS", DropKind::kPcboardSys},
           Case{"C:\\PCB\\USERS.SYS", DropKind::kUsersSys},
           Case{"/BBS/NODE1/DOOR.SYS", DropKind::kDoorSys},
           Case{"C:\\WC\\CALLINFO.BBS", DropKind::kCallinfoBbs},
           Case{"C:\\WWIV\\CHAIN.TXT", DropKind::kChainTxt},
           Case{"C:\\RA\\DORINFO1.DEF", DropKind::kDorinfoDef},
           Case{"DORINFO1.DEF", DropKind::kDorinfoDef},
           Case{"C:\\RA\\DORINFOA.DEF", DropKind::kDorinfoDef},
           Case{"C:\\SF\\SFDOORS.DAT", DropKind::kSfdoorsDat},
           Case{"C:\\WILD\\USERINFO.DAT", DropKind::kUserinfoDat},
           Case{"C:\\GT\\GTUSER.BBS", DropKind::kGtuserBbs},
           Case{"C:\\TRI\\TRIBBS.SYS", DropKind::kTribbsSys},
           Case{"C:\\RA\\DORINFO12.DEF", DropKind::kNone},
           Case{"C:\\BBS\\DOOR.SYSX", DropKind::kNone},
           Case{"", DropKind::kNone},
           Case{"C:\\BBS\\door.sys", DropKind::kNone},
           Case{"C:\\BBS\\EXITINFO.BBS", DropKind::kNone},
           Case{"/BBS/NODE1/DOOR32.SYS", DropKind::kDoor32Sys},
           Case{"DOOR32.SYS", DropKind::kDoor32Sys},
           Case{"/BBS/DOOR32.SYSX", DropKind::kNone},
           Case{"/BBS/XDOOR32.SYS", DropKind::kDoor32Sys},
           Case{"/BBS/DORINFO/DOOR32.SYS", DropKind::kDoor32Sys},
           Case{"/BBS/door32.sys", DropKind::kNone},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropFileKindOf(c.path), c.kind);
  }
}

TEST(DropFileKinds, EveryRowIsFoundByItsOwnName) {
  // A name made of the row's own name (the node digit put in for the x) finds that row:
  // no row before it in the table takes the name away.
  for (const DropFormat& f : DropFormats()) {
    std::string name = f.name;
    std::replace(name.begin(), name.end(), 'x', '1');
    SCOPED_TRACE(name);
    EXPECT_EQ(DropFileKindOf("/BBS/NODE1/" + name), f.kind);
    // The bare name must work too, since a path may come without a directory.
    EXPECT_EQ(DropFileKindOf(name), f.kind);
  }
}

TEST(DropFormatTable, KindsInOrderAndEachListAPermutation) {
  std::span<const DropFormat> formats = DropFormats();
  // Sets drop duplicates, so two rows sharing a place or a name would leave a set smaller than the
  // table.
  std::set<int> message, help;
  std::set<std::string> names;
  int kind = 0;
  for (const DropFormat& f : formats) {
    SCOPED_TRACE(f.name);
    // Counting starts at 1, because kind 0 stands for no format and has no row.
    EXPECT_EQ(KindNumber(f.kind), ++kind);  // the order names are tried in is the kinds' order
    // Compares addresses: the lookup must return the table's own row, not a copy.
    EXPECT_EQ(DropFormatOf(f.kind), &f);
    EXPECT_NE(f.read, nullptr);
    message.insert(f.messagePlace);
    help.insert(f.helpPlace);
    names.insert(f.name);
  }
  // Each list names every format once.
  EXPECT_EQ(names.size(), formats.size());
  EXPECT_EQ(message.size(), formats.size());
  EXPECT_EQ(help.size(), formats.size());
  EXPECT_EQ(DropFormatNames(DropListing::kStartUpMessage).size(), formats.size());
  EXPECT_EQ(DropFormatNames(DropListing::kHelp).size(), formats.size());
}

TEST(DropFormatTable, NoFormatForNoKind) {
  EXPECT_EQ(DropFormatOf(DropKind::kNone), nullptr);
  EXPECT_EQ(DropFormatOf(static_cast<DropKind>(12)), nullptr);
  // The same location 0 that ReadDropFile reports for a kind without a format.
  EXPECT_EQ(DropFileLocation(DropKind::kNone), 0);
}

TEST(DropFormatTable, WhatIsWrittenBackAndWhereErrorsAreTold) {
  // The BBS packages read back every format but these three.
  struct {
    DropKind kind;
    int location;
    bool writtenBack;
  } cases[] = {
      {DropKind::kPcboardSys, 50, true}, {DropKind::kUsersSys, 55, true},   {DropKind::kDoorSys, 30, true},
      {DropKind::kCallinfoBbs, 20, true}, {DropKind::kChainTxt, 130, false}, {DropKind::kDorinfoDef, 40, true},
      {DropKind::kSfdoorsDat, 120, true}, {DropKind::kUserinfoDat, 75, true}, {DropKind::kGtuserBbs, 45, false},
      {DropKind::kTribbsSys, 73, true},  {DropKind::kDoor32Sys, 33, false},
  };
  for (const auto& c : cases) {
    const DropFormat* f = DropFormatOf(c.kind);
    // Stops the test on a null row, which the next lines would dereference.
    ASSERT_NE(f, nullptr) << KindNumber(c.kind);
    SCOPED_TRACE(f->name);
    EXPECT_EQ(f->location, c.location);
    EXPECT_EQ(DropFileLocation(c.kind), c.location);
    // A null write function is how the table says that a format is not written back.
    EXPECT_EQ(f->write != nullptr, c.writtenBack);
  }
}

TEST(DropFormatNames, JoinedForASentence) {
  // The last join stands once, before the final name, and brings its own blanks and comma; the
  // names before it are separated by ", ". Three names with ", or " give "A.SYS, B.SYS, or C.SYS",
  // while one name or none uses no join.
  struct {
    std::vector<std::string> names;
    const char* lastJoin;
    const char* joined;
  } cases[] = {
      {{}, " and ", ""},
      {{"A.SYS"}, " and ", "A.SYS"},
      {{"A.SYS", "B.SYS"}, " and ", "A.SYS and B.SYS"},
      {{"A.SYS", "B.SYS", "C.SYS"}, " and ", "A.SYS, B.SYS and C.SYS"},
      {{"A.SYS", "B.SYS", "C.SYS"}, ", or ", "A.SYS, B.SYS, or C.SYS"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinedNames(c.names, c.lastJoin), c.joined);
}

}  // namespace
