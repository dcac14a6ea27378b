#include "league/league_config.h"

#include <algorithm>
#include <set>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/text.h"
#include "league/league_text.h"
#include "platform/files.h"

namespace {

constexpr const char* kFirstLine = "raffle league 1";

struct Reader {
  const std::string& file;
  int line = 0;
  [[noreturn]] void Fail(const std::string& problem) const { throw DataFileError(file, line, problem); }
};

std::string Name(const Reader& r, std::string_view word, const char* what) {
  if (!ValidBoardName(word)) r.Fail(std::string(what) + " '" + std::string(word) + "' is not 1-32 of A-Z a-z 0-9 . _ -");
  return std::string(word);
}

int64_t Number(const Reader& r, std::string_view word, const char* key, int64_t low, int64_t high) {
  std::optional<int64_t> v = Count(word, high);
  if (!v || *v < low)
    r.Fail(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return *v;
}

LeagueLink& LinkOf(LeagueConfig& c, const std::string& board) {
  for (LeagueLink& l : c.links)
    if (l.board == board) return l;
  LeagueLink link;
  link.board = board;
  c.links.push_back(link);
  return c.links.back();
}

}  // namespace

bool InLeague() { return PathExists(kLeagueConfigFile); }

LeagueConfig ReadLeagueConfig(const std::string& file) { return ParseLeagueConfig(file, ReadDataFile(file)); }

LeagueConfig ParseLeagueConfig(const std::string& file, std::string_view text) {
  LeagueConfig c;
  Reader r{file};
  std::set<std::string> seen;
  std::set<std::string> keyed;  // boards of hub/member lines
  bool first = true;
  bool roleGiven = false;
  for (const std::string& raw : SplitLines(text)) {
    ++r.line;
    if (raw.empty() || raw[0] == '#') continue;
    if (first) {
      if (raw != kFirstLine) r.Fail("the first line must be \"" + std::string(kFirstLine) + "\"");
      first = false;
      continue;
    }
    size_t blank = raw.find(' ');
    if (blank == std::string::npos || blank + 1 == raw.size()) r.Fail("a setting needs a key, a blank and a value");
    std::string key = raw.substr(0, blank);
    std::string value = raw.substr(blank + 1);
    bool repeatable = key == "member" || key == "inbound" || key == "outbound";
    if (!repeatable && !seen.insert(key).second) r.Fail(key + " is given twice");
    if (key == "league") {
      c.league = Name(r, value, "the league's name");
    } else if (key == "board") {
      c.board = Name(r, value, "the board's name");
    } else if (key == "role") {
      if (value != "hub" && value != "member") r.Fail("role must be hub or member");
      c.hub = value == "hub";
      roleGiven = true;
    } else if (key == "secret-key") {
      c.secretKeyFile = value;
    } else if (key == "log") {
      c.logFile = value;
    } else if (key == "hub" || key == "member") {
      auto words = Words(value);
      if (!words || words->size() != 2) r.Fail(key + " needs a board's name and its public key");
      std::string board = Name(r, (*words)[0], "the board's name");
      std::optional<std::string> k = BytesOfHex((*words)[1], 32);
      if (!k) r.Fail("the public key of " + board + " must be 64 lower-case hex digits");
      if (!keyed.insert(board).second) r.Fail(board + " is named twice");
      if (key == "hub") c.hubBoard = board;
      LinkOf(c, board).publicKey = *k;
    } else if (key == "inbound" || key == "outbound") {
      size_t b = value.find(' ');
      if (b == std::string::npos || b + 1 == value.size()) r.Fail(key + " needs a board's name and a folder");
      std::string board = Name(r, value.substr(0, b), "the board's name");
      LeagueLink& l = LinkOf(c, board);
      std::string& folder = key == "inbound" ? l.inbound : l.outbound;
      if (!folder.empty()) r.Fail(key + " of " + board + " is given twice");
      folder = value.substr(b + 1);
    } else if (key == "grace-minutes") {
      c.graceMinutes = Number(r, value, "grace-minutes", 0, 100000);
    } else if (key == "resend-minutes") {
      c.resendMinutes = Number(r, value, "resend-minutes", 1, 100000);
    } else if (key == "block") {
      c.blockSize = Number(r, value, "block", 1, 1000000);
    } else if (key == "ask-at-percent") {
      c.askAtPercent = Number(r, value, "ask-at-percent", 1, 100);
    } else {
      r.Fail("unknown setting '" + key + "'");
    }
  }
  r.line = 0;
  if (first) r.Fail("the file is empty");
  if (c.league.empty()) r.Fail("no league line");
  if (c.board.empty()) r.Fail("no board line");
  if (!roleGiven) r.Fail("no role line");
  if (c.hub) {
    if (!c.hubBoard.empty()) r.Fail("a hub has member lines, not a hub line");
    c.hubBoard = c.board;
  } else {
    if (c.hubBoard.empty()) r.Fail("a member needs a hub line");
    if (c.links.size() != 1) r.Fail("a member has one link, to its hub");
  }
  for (const LeagueLink& l : c.links) {
    if (l.board == c.board) r.Fail(l.board + " is this board: it needs no link");
    if (!keyed.count(l.board)) r.Fail(l.board + " has folders but no " + std::string(c.hub ? "member" : "hub") + " line");
    if (l.inbound.empty() || l.outbound.empty()) r.Fail(l.board + " needs both an inbound and an outbound folder");
  }
  return c;
}

std::string LeagueConfigText(const LeagueConfig& c) {
  std::string out = std::string(kFirstLine) + "\n";
  out += "league " + c.league + "\n";
  out += "board " + c.board + "\n";
  out += std::string("role ") + (c.hub ? "hub" : "member") + "\n";
  out += "secret-key " + c.secretKeyFile + "\n";
  for (const LeagueLink& l : c.links) {
    out += std::string(c.hub ? "member " : "hub ") + l.board + " " + HexOf(l.publicKey) + "\n";
    out += "inbound " + l.board + " " + l.inbound + "\n";
    out += "outbound " + l.board + " " + l.outbound + "\n";
  }
  out += "grace-minutes " + std::to_string(c.graceMinutes) + "\n";
  out += "resend-minutes " + std::to_string(c.resendMinutes) + "\n";
  out += "block " + std::to_string(c.blockSize) + "\n";
  out += "ask-at-percent " + std::to_string(c.askAtPercent) + "\n";
  out += "log " + c.logFile + "\n";
  return out;
}

const LeagueLink* FindLink(const LeagueConfig& config, const std::string& board) {
  auto it = std::find_if(config.links.begin(), config.links.end(), [&](const LeagueLink& l) { return l.board == board; });
  return it == config.links.end() ? nullptr : &*it;
}
