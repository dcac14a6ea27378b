/*
 * Builds the winner bulletins and the log blocks as strings. A board's own round and a league
 * round share the layouts in Color and Mono; they differ in the words passed in and in the names,
 * which ShownNames first joins with their boards. In both layouts each row call appends one line
 * ending, so the number of row calls is the number of lines written.
 */
#include "drawdesk/bulletins.h"

#include "common/board_name.h"

namespace {

// Built at program start in this order, which the rules and words below rely on; a static
// initializer in another source file must not call the builders.
const std::string kEsc = "\x1b";
const std::string kEnd = "\r\n";
const std::string kRule = "    " + std::string(42, '\xc4');
// The plain bulletin is for callers whose terminals show ASCII only: its rule is dashes.
const std::string kPlainRule = "    " + std::string(42, '-');

// The words that differ between a board's own round and a league round.
struct BulletinWords {
  std::string which;       // what "The WINNERS" are of
  std::string claim;       // the first line of the closing
  std::string community;   // what the caller took part in
};

const BulletinWords kOwnRound = {"for this round were:",
                                 "Check with the SYSOP to claim your prize, and thanks for your",
                                 "participation in Brindle Raffle!"};

BulletinWords LeagueWords(const std::string& round) {
  return {"of league round " + round + " were:",
          "Check with your board's SYSOP to claim your prize, and thanks for your",
          "participation in the Brindle Raffle league!"};
}

// A winner's name for the plain bulletin: each CP437 byte above ASCII becomes '?'.
std::string PlainName(std::string name) {
  // The cast matters where char is signed: byte 0x84 would be -124 there and pass as ASCII. One
  // byte gives one '?', so the length stays the same.
  for (char& c : name)
    if (static_cast<unsigned char>(c) > 0x7F) c = '?';
  return name;
}

std::string Color(const WinnerNames& names, float prizeCount, const std::string& date, const BulletinWords& words) {
  std::string out;
  auto row = [&](const std::string& text) { out += text + kEnd; };
  // The black background is set before the clear, for terminals that clear with the current
  // colour.
  row(kEsc + "[40m" + kEsc + "[2J");
  row(kEsc + "[2H" + kEsc + "[4C" + kEsc + "[0;1;36mBrindle Raffle's Winner Listing for " + date);
  row(kEsc + "[3H" + kRule);
  row(kEsc + "[4H");
  row(kEsc + "[5H    " + kEsc + "[32mThe " + kEsc + "[31mWINNERS " + kEsc + "[32m" + words.which);
  // Two moves without text share one line ending; splitting them would change the line count.
  row(kEsc + "[6H" + kEsc + "[7H");
  row(kEsc + "[8H    " + kEsc + "[33mFIRST Prize Winner was: " + kEsc + "[37m" + names[0]);
  row(kEsc + "[9H");
  // The first place is written whatever the count, even 0; only the later ones depend on it.
  if (prizeCount >= 2) {
    row(kEsc + "[10H    " + kEsc + "[33mSECOND Prize Winner was: " + kEsc + "[37m" + names[1]);
    row(kEsc + "[11H");
  }
  if (prizeCount >= 3) {
    row(kEsc + "[12H    " + kEsc + "[33mTHIRD Prize Winner was: " + kEsc + "[37m" + names[2]);
    row(kEsc + "[13H" + kEsc + "[14H");
  }
  row(kEsc + "[15H    " + kEsc + "[32m" + words.claim);
  row(kEsc + "[16H    " + words.community);
  // Resets the colours, so that what the board prints next is not green.
  row(kEsc + "[17H" + kEsc + "[0m");
  return out;
}

// Without cursor moves, the empty rows alone make the spacing. Names pass through PlainName here;
// the date and the words are written as given.
std::string Mono(const WinnerNames& names, float prizeCount, const std::string& date, const BulletinWords& words) {
  std::string out;
  auto row = [&](const std::string& text) { out += text + kEnd; };
  row("");
  row("    Brindle Raffle's Winner Listing for " + date);
  row(kPlainRule);
  row("");
  row("    The WINNERS " + words.which);
  row("");
  row("");
  row("    FIRST Prize Winner was: " + PlainName(names[0]));
  row("");
  if (prizeCount >= 2) row("    SECOND Prize Winner was: " + PlainName(names[1]));
  row("");
  if (prizeCount >= 3) row("    THIRD Prize Winner was: " + PlainName(names[2]));
  row("");
  row("");
  row("    " + words.claim);
  row("    " + words.community);
  row("");
  return out;
}

WinnerNames ShownNames(const LeagueResult& result) {
  WinnerNames names;
  // Place i of the result stays place i here, and the result must hold at least three winners.
  for (size_t i = 0; i < names.size(); ++i) names[i] = NameWithBoard(result.winners[i].name, result.winners[i].board);
  return names;
}

}  // namespace

std::string ColorBulletin(const WinnerNames& names, float prizeCount, const std::string& date) {
  return Color(names, prizeCount, date, kOwnRound);
}

std::string MonoBulletin(const WinnerNames& names, float prizeCount, const std::string& date) {
  return Mono(names, prizeCount, date, kOwnRound);
}

std::string DrawLogBlock(const WinnerNames& names, float prizeCount, const std::string& date) {
  std::string out = "****  Prizes Winners Were Picked!" + kEnd;
  out += "****  DATE: " + date + kEnd;
  // Names go into the log with their bytes unchanged, unlike in the plain bulletin.
  out += "****  1st: " + names[0] + kEnd;
  if (prizeCount >= 2) out += "****  2nd: " + names[1] + kEnd;
  if (prizeCount >= 3) out += "****  3rd: " + names[2] + kEnd;
  return out;
}

std::string LeagueColorBulletin(const LeagueResult& result, float prizeCount, const std::string& date) {
  return Color(ShownNames(result), prizeCount, date, LeagueWords(std::to_string(result.round)));
}

std::string LeagueMonoBulletin(const LeagueResult& result, float prizeCount, const std::string& date) {
  // The board is joined to the name before Mono replaces bytes, so its bytes above ASCII become
  // '?' too.
  return Mono(ShownNames(result), prizeCount, date, LeagueWords(std::to_string(result.round)));
}

std::string LeagueDrawLogBlock(const LeagueResult& result, const std::string& date) {
  // The loop below runs over the result's winners, so a fourth place there would need a fourth
  // label here.
  static const char* const kPlaces[3] = {"1st", "2nd", "3rd"};
  std::string out = "****  League round " + std::to_string(result.round) + " Winners Were Picked!" + kEnd;
  out += "****  DATE: " + date + kEnd;
  for (size_t i = 0; i < result.winners.size(); ++i) {
    const LeagueWinner& w = result.winners[i];
    out += std::string("****  ") + kPlaces[i] + ": " + NameWithBoard(w.name, w.board) + " ticket #" + w.code + kEnd;
  }
  return out;
}
