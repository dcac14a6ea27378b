/*
 * Builds the two bulletins and the log block as strings, touching no file. Each builder appends
 * finished lines to one string, and the thresholds 2 and 3 on the prize count decide whether
 * second and third place appear; first place is written whatever the count. The colour bulletin
 * places its rows by absolute cursor positions, while the plain one relies on line order alone.
 */
#include "drawdesk/bulletins.h"

namespace {

// These strings are built during start-up, so no builder may be called from another file's static
// initialiser.
const std::string kEsc = "\x1b";
const std::string kEnd = "\r\n";
const std::string kRule = "    " + std::string(42, '\xc4');
// The plain bulletin is for callers whose terminals show ASCII only: its rule is dashes.
const std::string kPlainRule = "    " + std::string(42, '-');

// A winner's name for the plain bulletin: each CP437 byte above ASCII becomes '?'.
std::string PlainName(std::string name) {
  // The cast matters where char is signed: byte 0xC4 would be -60 there and never compare above
  // 0x7F.
  for (char& c : name)
    if (static_cast<unsigned char>(c) > 0x7F) c = '?';
  return name;
}

}  // namespace

std::string ColorBulletin(const WinnerNames& names, float prizeCount, const std::string& date) {
  std::string out;
  auto row = [&](const std::string& text) { out += text + kEnd; };
  // Clears the screen first, so rows skipped for a missing place stay blank.
  row(kEsc + "[40m" + kEsc + "[2J");
  row(kEsc + "[2H" + kEsc + "[4C" + kEsc + "[0;1;36mBrindle Raffle's Winner Listing for " + date);
  row(kEsc + "[3H" + kRule);
  row(kEsc + "[4H");
  row(kEsc + "[5H    " + kEsc + "[32mThe " + kEsc + "[31mWINNERS " + kEsc + "[32mfor this round were:");
  // Two cursor positions share one written line, so screen rows and file lines do not match one to
  // one.
  row(kEsc + "[6H" + kEsc + "[7H");
  row(kEsc + "[8H    " + kEsc + "[33mFIRST Prize Winner was: " + kEsc + "[37m" + names[0]);
  row(kEsc + "[9H");
  if (prizeCount >= 2) {
    row(kEsc + "[10H    " + kEsc + "[33mSECOND Prize Winner was: " + kEsc + "[37m" + names[1]);
    row(kEsc + "[11H");
  }
  if (prizeCount >= 3) {
    row(kEsc + "[12H    " + kEsc + "[33mTHIRD Prize Winner was: " + kEsc + "[37m" + names[2]);
    row(kEsc + "[13H" + kEsc + "[14H");
  }
  // The absolute row keeps the closing text at row 15 however many places were written above it.
  row(kEsc + "[15H    " + kEsc + "[32mCheck with the SYSOP to claim your prize, and thanks for your");
  row(kEsc + "[16H    participation in Brindle Raffle!");
  // Resets the colours, or the caller's terminal would keep the last one.
  row(kEsc + "[17H" + kEsc + "[0m");
  return out;
}

std::string MonoBulletin(const WinnerNames& names, float prizeCount, const std::string& date) {
  std::string out;
  auto row = [&](const std::string& text) { out += text + kEnd; };
  row("");
  row("    Brindle Raffle's Winner Listing for " + date);
  row(kPlainRule);
  row("");
  row("    The WINNERS for this round were:");
  row("");
  row("");
  row("    FIRST Prize Winner was: " + PlainName(names[0]));
  row("");
  // Without this line the text below moves up by one, as nothing here sets a position.
  if (prizeCount >= 2) row("    SECOND Prize Winner was: " + PlainName(names[1]));
  row("");
  if (prizeCount >= 3) row("    THIRD Prize Winner was: " + PlainName(names[2]));
  row("");
  row("");
  row("    Check with the SYSOP to claim your prize, and thanks for your");
  row("    participation in Brindle Raffle!");
  row("");
  return out;
}

// Names go in unchanged, CP437 bytes included, unlike in the plain bulletin; a count of 1 gives
// three lines.
std::string DrawLogBlock(const WinnerNames& names, float prizeCount, const std::string& date) {
  std::string out = "****  Prizes Winners Were Picked!" + kEnd;
  out += "****  DATE: " + date + kEnd;
  out += "****  1st: " + names[0] + kEnd;
  if (prizeCount >= 2) out += "****  2nd: " + names[1] + kEnd;
  if (prizeCount >= 3) out += "****  3rd: " + names[2] + kEnd;
  return out;
}
