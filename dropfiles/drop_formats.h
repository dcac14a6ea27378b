// The drop-file formats the door reads, one row each. The start-up finds the kind of the
// drop file by the rows' names, the dispatches read and write through the rows, and the
// lists the sysop is shown are made from them. A new format is a row here, its reader and
// writer (dropfiles/drop_files.h) and its fixture (tests/fixtures/drop).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"

struct DropFormat {
  DropKind kind;
  // The file's name as the sysop is told it. A lower-case x stands for the node digits:
  // such a name matches an upper-cased path whose last characters (as many as the name
  // has) hold the part before the x; any other name matches a path that ends with it.
  const char* name;
  int location;  // location number of the format's errors
  void (*read)(CallerRecord& rec);
  void (*write)(CallerRecord& rec);  // nullptr: not written back (the BBS reads nothing back)
  int messagePlace;  // place in the start-up's list of the kinds it knows
  int helpPlace;     // place in the door's help
};

// Every format, in the order of their kinds, which is the order names are tried in.
std::span<const DropFormat> DropFormats();

// The row of `kind`; nullptr for kNone or a number no format has.
const DropFormat* DropFormatOf(DropKind kind);

// The location number of `kind`'s errors (0 for no format).
int DropFileLocation(DropKind kind);

// True when the upper-cased `path` carries `format`'s name (see DropFormat::name).
bool NameMatches(const DropFormat& format, const std::string& path);

// The kind of the first format whose name the upper-cased path carries; kNone for none.
DropKind DropFileKindOf(const std::string& upperPath);

// The formats' names in the order of a list shown to the sysop.
enum class DropListing { kStartUpMessage, kHelp };
std::vector<std::string> DropFormatNames(DropListing listing);

// The names joined by ", ", the last one by `lastJoin` instead (" and ", ", or ").
std::string JoinedNames(const std::vector<std::string>& names, const std::string& lastJoin);
