/*
 * Converts the three prize places between a Winners array and the file's text, index 0 being first
 * place; reading and writing a file only wrap the text functions.
 */
#include "common/winners_file.h"

#include "common/data_file.h"
#include "common/line_forms.h"

Winners ParseWinners(const std::string& file, std::string_view text) {
  static const char* const kPlaces[] = {"first", "second", "third"};
  LineReader r = ReaderOfText(file, text);
  Winners w;
  // Six fields in file order, name before code; the place goes into the label, as in "second
  // place's ticket code".
  for (int i = 0; i < 3; ++i) {
    w[i].name = ReadTextField(r, std::string(kPlaces[i]) + " place's name");
    w[i].code = ReadTextField(r, std::string(kPlaces[i]) + " place's ticket code");
  }
  return w;
}

Winners ReadWinners(const std::string& file) { return ParseWinners(file, ReadDataFile(file)); }

Winners NoWinners() {
  TicketLine nobody{kNobody, kNoTicket};
  return {nobody, nobody, nobody};
}

std::string WinnersText(const Winners& winners) {
  std::string out;
  for (const TicketLine& w : winners) out += TicketLineText(w);
  return out;
}

void WriteWinners(const Winners& winners, const std::string& file) { ReplaceDataFile(file, WinnersText(winners)); }
