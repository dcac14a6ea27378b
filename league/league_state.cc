/*
 * Reads and writes league.dat's text, whose lines come in one fixed order. ParseLeagueState walks
 * them with a Lines cursor: the required lines first, then the optional heard, standings, result
 * and refused parts, each looked for once at its place. Earlier values bound later ones, so the
 * order of reading matters: the total limits the blocks, and the blocks limit the used count.
 * LeagueStateText must write the same order, or the file cannot be read back.
 */
#include "league/league_state.h"

#include "common/data_file.h"
#include "common/text.h"
#include "league/league_text.h"
#include "league/ticket_code.h"

namespace {

constexpr const char* kFirstLine = "raffle league state 1";

// A cursor over the lines, where at is the index from 0 and Fail adds 1 to it. Take does not move
// on, so a bad value found afterwards is still reported on its own line, and the caller raises at
// when done with it. Counts and TakeTime move on by themselves.
struct Lines {
  const std::string& file;
  std::vector<std::string> lines;
  size_t at = 0;

  [[noreturn]] void Fail(const std::string& problem) const {
    throw DataFileError(file, static_cast<int>(at + 1), problem);
  }
  bool Next(const char* key) const {
    // The blank after the key matters: without it "standing" would also match a "standings" line.
    return at < lines.size() && lines[at].starts_with(std::string(key) + " ");
  }
  std::vector<std::string_view> Take(const char* key, size_t values) {
    if (at >= lines.size()) {
      at = lines.size();
      Fail(std::string("the file ends before its ") + key + " line");
    }
    auto words = Words(lines[at]);
    if (!words || (*words)[0] != key || words->size() != values + 1)
      Fail(std::string("expected ") + key + " and " + std::to_string(values) + " value(s)");
    words->erase(words->begin());
    return *words;
  }
  int64_t Number(std::string_view w, int64_t limit = INT64_MAX) const {
    std::optional<int64_t> v = Count(w, limit);
    if (!v) Fail("'" + std::string(w) + "' is not a whole number in range");
    return *v;
  }
  int64_t Time(const std::string& text) const {
    std::optional<int64_t> t = UtcOfText(text);
    if (!t) Fail("'" + text + "' is not a time YYYY-MM-DD HH:MM:SS");
    return *t;
  }
  // Lines "key BOARD N" as long as they come.
  std::vector<BoardCount> Counts(const char* key, int64_t limit = INT64_MAX) {
    std::vector<BoardCount> counts;
    while (Next(key)) {
      auto w = Take(key, 2);
      if (!ValidBoardName(w[0])) Fail("'" + std::string(w[0]) + "' is not a board's name");
      counts.push_back({std::string(w[0]), Number(w[1], limit)});
      ++at;
    }
    return counts;
  }
  // A line "key YYYY-MM-DD HH:MM:SS".
  int64_t TakeTime(const char* key) {
    if (!Next(key)) Fail(std::string("expected ") + key + " and a time");
    // A time is two words, so the rest of the line after the key and one blank is taken whole.
    int64_t t = Time(lines[at].substr(std::string(key).size() + 1));
    ++at;
    return t;
  }
};

}  // namespace

LeagueState ReadLeagueState(const std::string& file) {
  // A missing file is no error: the board starts from a default state.
  if (DataFileSize(file) < 0) return LeagueState{};
  return ParseLeagueState(file, ReadDataFile(file));
}

LeagueState ParseLeagueState(const std::string& file, std::string_view text) {
  Lines in{file, SplitLines(text)};
  LeagueState s;
  if (in.lines.empty() || in.lines[0] != kFirstLine) in.Fail("the first line must be \"" + std::string(kFirstLine) + "\"");
  in.at = 1;
  {
    auto w = in.Take("league", 1);
    if (!ValidBoardName(w[0])) in.Fail("the league's name is not 1-32 of A-Z a-z 0-9 . _ -");
    s.league = std::string(w[0]);
    ++in.at;
  }
  s.round = in.Number(in.Take("round", 1)[0]);
  ++in.at;
  // Read before the blocks, the league's tickets left and the standings, which may not exceed it.
  s.total = in.Number(in.Take("total", 1)[0], kMaxLeagueTickets);
  ++in.at;
  s.perCaller = in.Number(in.Take("per-caller", 1)[0]);
  ++in.at;
  s.close = in.TakeTime("close");
  s.graceMinutes = in.Number(in.Take("grace-minutes", 1)[0]);
  ++in.at;
  {
    auto w = in.Take("sales", 1);
    if (w[0] != "open" && w[0] != "closed") in.Fail("sales must be open or closed");
    s.salesOpen = w[0] == "open";
    ++in.at;
  }
  int64_t last = 0;
  // A block runs from its start up to, but not including, its end. 0 50 followed by 50 100 passes;
  // 0 50 followed by 40 90 overlaps and fails. TakeNumbers relies on this order to give the lowest
  // number first.
  while (in.Next("block")) {
    auto w = in.Take("block", 2);
    TicketBlock b{in.Number(w[0], s.total), in.Number(w[1], s.total)};
    if (b.end <= b.start || b.start < last) in.Fail("a block must follow the last and hold one number or more");
    last = b.end;
    s.blocks.push_back(b);
    ++in.at;
  }
  // Two blocks of 50 allow 0 to 100 here, so the blocks must all be read by now.
  s.used = in.Number(in.Take("used", 1)[0], GrantedNumbers(s));
  ++in.at;
  s.leagueLeft = in.Number(in.Take("league-left", 1)[0], s.total);
  ++in.at;
  if (in.Next("heard")) s.heard = in.TakeTime("heard");
  if (in.Next("standings")) {
    // Kept because Counts moves past the standing lines; a wrong sum is then blamed on the
    // standings line.
    size_t line = in.at;
    auto w = in.Take("standings", 4);
    s.standings.sold = in.Number(w[0], s.total);
    s.standings.leagueLeft = in.Number(w[1], s.total);
    s.standings.at = in.Time(std::string(w[2]) + " " + std::string(w[3]));
    ++in.at;
    s.standings.boards = in.Counts("standing", s.total);
    int64_t sum = 0;
    for (const BoardCount& c : s.standings.boards) sum += c.count;
    if (sum != s.standings.sold) {
      in.at = line;
      in.Fail("the standing lines do not add up to the standings' count");
    }
  }
  if (in.Next("result")) {
    s.result.round = in.Number(in.Take("result", 1)[0]);
    ++in.at;
    // A result must have all three winner lines, in order of place.
    for (int place = 0; place < 3; ++place) {
      auto w = in.Take("winner", 4);
      if (in.Number(w[0], 3) != place + 1) in.Fail("the winners must be places 1, 2 and 3 in order");
      if (w[1] != "-" && !ValidBoardName(w[1])) in.Fail("a winner's board is not a board's name");
      std::optional<std::string> name = TextOfWord(w[3]);
      std::optional<std::string> code = TextOfWord(w[2]);
      if (!name || !code) in.Fail("a winner's name or code is not a written word");
      // The line has the code before the name, while LeagueWinner takes the name first.
      s.result.winners[place] = LeagueWinner{std::string(w[1]), *name, *code};
      ++in.at;
    }
    s.result.counted = in.Counts("counted");
  }
  if (in.Next("refused")) {
    auto w = in.Take("refused", 2);
    s.refusedRound = in.Number(w[0]);
    std::optional<std::string> reason = TextOfWord(w[1]);
    if (!reason) in.Fail("the reason is not a written word");
    s.refusedReason = *reason;
    ++in.at;
  }
  // Lines out of order end here too: a heard line after the standings is no longer looked for.
  if (in.at != in.lines.size()) in.Fail("an unexpected line");
  return s;
}

std::string LeagueStateText(const LeagueState& s) {
  auto n = [](int64_t v) { return std::to_string(v); };
  std::string out = std::string(kFirstLine) + "\n";
  out += "league " + s.league + "\n";
  out += "round " + n(s.round) + "\n";
  out += "total " + n(s.total) + "\n";
  out += "per-caller " + n(s.perCaller) + "\n";
  out += "close " + UtcText(s.close) + "\n";
  out += "grace-minutes " + n(s.graceMinutes) + "\n";
  out += std::string("sales ") + (s.salesOpen ? "open" : "closed") + "\n";
  for (const TicketBlock& b : s.blocks) out += "block " + n(b.start) + " " + n(b.end) + "\n";
  out += "used " + n(s.used) + "\n";
  out += "league-left " + n(s.leagueLeft) + "\n";
  if (s.heard != kNoTime) out += "heard " + UtcText(s.heard) + "\n";
  // The standing lines go only with a standings line, since the parser looks for them right after
  // it.
  if (s.standings.at != kNoTime) {
    out += "standings " + n(s.standings.sold) + " " + n(s.standings.leagueLeft) + " " + UtcText(s.standings.at) + "\n";
    for (const BoardCount& c : s.standings.boards) out += "standing " + c.board + " " + n(c.count) + "\n";
  }
  if (s.result.round > 0) {
    out += "result " + n(s.result.round) + "\n";
    for (int place = 0; place < 3; ++place) {
      const LeagueWinner& w = s.result.winners[place];
      // Code and name are each written as one word, because the parser expects exactly four values
      // after the key.
      out += "winner " + n(place + 1) + " " + w.board + " " + WordOfText(w.code) + " " + WordOfText(w.name) + "\n";
    }
    for (const BoardCount& c : s.result.counted) out += "counted " + c.board + " " + n(c.count) + "\n";
  }
  if (s.refusedRound > 0) out += "refused " + n(s.refusedRound) + " " + WordOfText(s.refusedReason) + "\n";
  return out;
}

// Counts the numbers already taken as well: blocks 0-50 and 100-150 give 100, whatever used is.
int64_t GrantedNumbers(const LeagueState& state) {
  int64_t n = 0;
  for (const TicketBlock& b : state.blocks) n += b.end - b.start;
  return n;
}
