/*
 * Turns the text of league.cfg into a checked LeagueConfig and back. ParseLeagueConfig goes over
 * the lines once and fills the config as the keys come, then judges what needs the whole file: the
 * required lines, the role against the links, and a key and both folders for each link. A link's
 * lines may stand in any order, because LinkOf makes the link at its first mention. Problems found
 * here are thrown through Reader, which knows the current line, so a config is returned only after
 * the last check.
 */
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
  // The upper bound goes to Count, so only the lower one is left to test here. Both ends of the
  // range are allowed.
  std::optional<int64_t> v = Count(word, high);
  if (!v || *v < low)
    r.Fail(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return *v;
}

// zone:net/node[.point][@domain]: what binkd takes as an address.
bool FtnAddress(std::string_view a) {
  size_t at = a.find('@');
  std::string_view domain = at == std::string_view::npos ? std::string_view() : a.substr(at + 1);
  std::string_view node = a.substr(0, at);
  if (at != std::string_view::npos && !ValidBoardName(domain)) return false;
  // In 1:100/1.5 the colon is at 1, the slash at 5 and the dot at 7, which gives the parts 1, 100,
  // 1 and 5. A slash before the colon must be refused here, or the length slash - colon - 1 below
  // would wrap round.
  size_t colon = node.find(':'), slash = node.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return false;
  size_t dot = node.find('.', slash);
  // Judges the form only: one to five digits. An empty part, as in 1:/2, fails.
  auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 5 && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(node.substr(0, colon)) && digits(node.substr(colon + 1, slash - colon - 1)) &&
         digits(node.substr(slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1)) &&
         (dot == std::string_view::npos || digits(node.substr(dot + 1)));
}

std::string Ftn(const Reader& r, std::string_view word) {
  if (!FtnAddress(word)) r.Fail("'" + std::string(word) + "' is not an FTN address (zone:net/node[.point][@domain])");
  return std::string(word);
}

// Finds the board's link or adds an empty one, so a folder line may come before the line with the
// key. The reference points into c.links and may dangle after the next link is added, so use it at
// once and don't keep it.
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
    // Counted before blank lines and comments are skipped, so that an error names the line as an
    // editor shows it.
    ++r.line;
    if (raw.empty() || raw[0] == '#') continue;
    if (first) {
      if (raw != kFirstLine) r.Fail("the first line must be \"" + std::string(kFirstLine) + "\"");
      first = false;
      continue;
    }
    // Only the first blank splits the line: "log my logs/l.log" gives the key log and the value
    // "my logs/l.log".
    size_t blank = raw.find(' ');
    if (blank == std::string::npos || blank + 1 == raw.size()) r.Fail("a setting needs a key, a blank and a value");
    std::string key = raw.substr(0, blank);
    std::string value = raw.substr(blank + 1);
    // These keys come once per board, not once per file. Their repeats are caught further down by
    // the set of keyed boards, a folder already filled, or FindMail.
    bool repeatable = key == "member" || key == "inbound" || key == "outbound" || key == "mail";
    if (!repeatable && !seen.insert(key).second) r.Fail(key + " is given twice");
    if (key == "league") {
      c.league = Name(r, value, "the league's name");
    } else if (key == "board") {
      c.board = Name(r, value, "the board's name");
    } else if (key == "role") {
      if (value != "hub" && value != "member") r.Fail("role must be hub or member");
      c.hub = value == "hub";
      // c.hub is false by default, so without this flag a file with no role line would pass for a
      // member's.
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
      // Split by hand at the first blank, since the folder is the rest of the value and may hold
      // blanks itself.
      size_t b = value.find(' ');
      if (b == std::string::npos || b + 1 == value.size()) r.Fail(key + " needs a board's name and a folder");
      std::string board = Name(r, value.substr(0, b), "the board's name");
      LeagueLink& l = LinkOf(c, board);
      std::string& folder = key == "inbound" ? l.inbound : l.outbound;
      // An empty folder means not given yet. The test above lets no empty folder through, so a
      // second line for the same board is noticed here.
      if (!folder.empty()) r.Fail(key + " of " + board + " is given twice");
      folder = value.substr(b + 1);
    } else if (key == "address") {
      c.mailAddress = Ftn(r, value);
    } else if (key == "mail") {
      auto words = Words(value);
      if (!words || words->size() < 2 || words->size() > 3)
        r.Fail("mail needs a board's name, its FTN address and, for a hub, its host");
      std::string board = Name(r, (*words)[0], "the board's name");
      // Whether the board has a link is not asked yet, as its hub or member line may still follow;
      // that is checked after the loop.
      if (FindMail(c, board)) r.Fail("mail of " + board + " is given twice");
      c.mail.push_back({.board = board, .address = Ftn(r, (*words)[1]),
                        .host = words->size() == 3 ? std::string((*words)[2]) : std::string()});
    } else if (key == "poll") {
      c.pollCommand = value;
    } else if (key == "busy-folder") {
      c.busyFolder = value;
    } else if (key == "busy-minutes") {
      c.busyMinutes = Number(r, value, "busy-minutes", 1, 100000);
    } else if (key == "mailer-log") {
      c.mailerLog = value;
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
  // From here on the problems belong to the whole file, so no line is blamed.
  r.line = 0;
  if (first) r.Fail("the file is empty");
  if (c.league.empty()) r.Fail("no league line");
  if (c.board.empty()) r.Fail("no board line");
  if (!roleGiven) r.Fail("no role line");
  if (c.hub) {
    if (!c.hubBoard.empty()) r.Fail("a hub has member lines, not a hub line");
    // The hub names itself here, so hubBoard is filled in both roles. LeagueConfigText does not
    // write it: hub lines there come from a member's links.
    c.hubBoard = c.board;
  } else {
    if (c.hubBoard.empty()) r.Fail("a member needs a hub line");
    // Folder and member lines make links too, so one that names a board other than the hub gives a
    // second link and is caught here.
    if (c.links.size() != 1) r.Fail("a member has one link, to its hub");
  }
  for (const LeagueLink& l : c.links) {
    if (l.board == c.board) r.Fail(l.board + " is this board: it needs no link");
    // An inbound or outbound line alone is enough to make a link; keyed tells whether its public
    // key was given as well.
    if (!keyed.count(l.board)) r.Fail(l.board + " has folders but no " + std::string(c.hub ? "member" : "hub") + " line");
    if (l.inbound.empty() || l.outbound.empty()) r.Fail(l.board + " needs both an inbound and an outbound folder");
  }
  for (const LeagueMail& m : c.mail)
    if (!FindLink(c, m.board)) r.Fail(m.board + " has a mail line but no " + std::string(c.hub ? "member" : "hub") + " line");
  return c;
}

// The pointer leads into config.mail, so it holds only as long as the config lives and that vector
// is not changed.
const LeagueMail* FindMail(const LeagueConfig& config, const std::string& board) {
  for (const LeagueMail& m : config.mail)
    if (m.board == board) return &m;
  return nullptr;
}

// Apart from the first line the order is free to the parser. Comments and blank lines of a file
// edited by hand are not part of LeagueConfig, so they are lost when it is written again.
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
  // The mailer's settings only where given, so a league without them reads as before.
  if (!c.mailAddress.empty()) out += "address " + c.mailAddress + "\n";
  for (const LeagueMail& m : c.mail)
    out += "mail " + m.board + " " + m.address + (m.host.empty() ? "" : " " + m.host) + "\n";
  if (!c.pollCommand.empty()) out += "poll " + c.pollCommand + "\n";
  if (!c.busyFolder.empty()) out += "busy-folder " + c.busyFolder + "\n";
  // 60 is the default in LeagueConfig, so a file without this line reads back the same. Change the
  // two together.
  if (c.busyMinutes != 60) out += "busy-minutes " + std::to_string(c.busyMinutes) + "\n";
  if (!c.mailerLog.empty()) out += "mailer-log " + c.mailerLog + "\n";
  return out;
}

const LeagueLink* FindLink(const LeagueConfig& config, const std::string& board) {
  auto it = std::find_if(config.links.begin(), config.links.end(), [&](const LeagueLink& l) { return l.board == board; });
  return it == config.links.end() ? nullptr : &*it;
}
