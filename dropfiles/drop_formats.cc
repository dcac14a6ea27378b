/*
 * Keeps one constant table that ties each drop-file kind to its name, error location, reader,
 * writer and places in the lists, and answers every question about formats by walking it. Reading
 * and writing look a row up by kind, while the start-up looks a kind up by path. The rows live as
 * long as the program, so the pointers and the span handed out stay valid.
 */
#include "dropfiles/drop_formats.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "dropfiles/drop_files.h"

namespace {

constexpr DropFormat kFormats[] = {
    // kind, name, location, reader, writer (none: not written back), places in the start-up's
    // message and in the help
    {DropKind::kPcboardSys,  "PCBOARD.SYS",  50,  ReadPcboardSys,  WritePcboardFiles, 2,  10},
    {DropKind::kUsersSys,    "USERS.SYS",    55,  ReadUsersSys,    WritePcboardFiles, 1,  11},
    {DropKind::kDoorSys,     "DOOR.SYS",     30,  ReadDoorSys,     WriteDoorSys,      3,  1},
    {DropKind::kCallinfoBbs, "CALLINFO.BBS", 20,  ReadCallinfoBbs, WriteCallinfoBbs,  4,  5},
    {DropKind::kChainTxt,    "CHAIN.TXT",    130, ReadChainTxt,    nullptr,           8,  4},
    {DropKind::kDorinfoDef,  "DORINFOx.DEF", 40,  ReadDorinfoDef,  WriteDorinfoDef,   6,  3},
    {DropKind::kSfdoorsDat,  "SFDOORS.DAT",  120, ReadSfdoorsDat,  WriteSfdoorsDat,   7,  6},
    {DropKind::kUserinfoDat, "USERINFO.DAT", 75,  ReadUserinfoDat, WriteUserinfoDat,  5,  7},
    {DropKind::kGtuserBbs,   "GTUSER.BBS",   45,  ReadGtuserBbs,   nullptr,           9,  8},
    {DropKind::kTribbsSys,   "TRIBBS.SYS",   73,  ReadTribbsSys,   WriteTribbsSys,    10, 9},
    {DropKind::kDoor32Sys,   "DOOR32.SYS",   33,  ReadDoor32Sys,   nullptr,           11, 2},
};

}  // namespace

std::span<const DropFormat> DropFormats() { return kFormats; }

const DropFormat* DropFormatOf(DropKind kind) {
  for (const DropFormat& f : kFormats)
    if (f.kind == kind) return &f;
  return nullptr;
}

int DropFileLocation(DropKind kind) {
  const DropFormat* f = DropFormatOf(kind);
  return f != nullptr ? f->location : 0;
}

bool NameMatches(const DropFormat& format, const std::string& path) {
  std::string_view name = format.name;
  // A path shorter than the name is compared whole, which keeps the subtraction from wrapping
  // below zero.
  std::string_view tail = std::string_view(path).substr(path.size() > name.size() ? path.size() - name.size() : 0);
  size_t node = name.find('x');
  // For "C:\DORINFO1.DEF" the tail is "DORINFO1.DEF" and the part sought is "DORINFO". The
  // upper-case X in CHAIN.TXT is no placeholder, so that name must match exactly.
  if (node != std::string_view::npos) return tail.find(name.substr(0, node)) != std::string_view::npos;
  return tail == name;
}

DropKind DropFileKindOf(const std::string& upperPath) {
  for (const DropFormat& f : kFormats)
    if (NameMatches(f, upperPath)) return f.kind;
  return DropKind::kNone;
}

std::vector<std::string> DropFormatNames(DropListing listing) {
  std::vector<const DropFormat*> rows;
  for (const DropFormat& f : kFormats) rows.push_back(&f);
  auto place = [listing](const DropFormat* f) {
    return listing == DropListing::kHelp ? f->helpPlace : f->messagePlace;
  };
  // Pointers are sorted, leaving the table in kind order. The help then begins with DOOR.SYS and
  // DOOR32.SYS, the start-up message with USERS.SYS and PCBOARD.SYS.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const DropFormat* a, const DropFormat* b) { return place(a) < place(b); });
  std::vector<std::string> names;
  for (const DropFormat* f : rows) names.push_back(f->name);
  return names;
}

std::string JoinedNames(const std::vector<std::string>& names, const std::string& lastJoin) {
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    // Three names A, B, C with " and " give "A, B and C"; a single name gets no join.
    if (i > 0) joined += i + 1 == names.size() ? lastJoin : ", ";
    joined += names[i];
  }
  return joined;
}
