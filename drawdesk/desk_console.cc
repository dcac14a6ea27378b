/*
 * Routes all output and questions either to the local PC screen or to a pair of streams, as
 * gDesk.terminal says. The start functions set that state and DeskStop ends it. The typed
 * questions share one retry loop over AskLine, so refusal and end of input behave alike for each
 * of them. In plain mode, a flag for unfinished lines turns clearing and positioning into at most
 * one line break.
 */
#include "drawdesk/desk_console.h"

#include <iostream>

#include "drawdesk/answers.h"
#include "platform/console.h"
#include "term/pc_colors.h"

namespace {

struct DeskState {
  bool terminal = false;
  bool started = false;
  // Borrowed pointers: streams handed to DeskStartPlain must stay alive as long as the console is
  // used.
  std::istream* in = &std::cin;
  std::ostream* out = &std::cout;
  bool atLineStart = true;  // plain mode: nothing printed yet on the current line
};

// The defaults describe plain mode on standard input and output, so DeskStop also works when a
// failure comes before any start function has run.
DeskState gDesk;

void PlainText(const std::string& text) {
  // Empty text leaves atLineStart alone, so a following DeskAt adds no stray line break.
  if (text.empty()) return;
  *gDesk.out << text;
  gDesk.atLineStart = false;
}

void PlainLineEnd() {
  *gDesk.out << '\n';
  gDesk.out->flush();
  gDesk.atLineStart = true;
}

// Asks until `accept` takes the answer.
template <typename Accept>
void AskUntil(const std::string& prompt, Accept accept) {
  // There is no limit on retries; the loop ends with an accepted answer or with InputEnded thrown
  // from AskLine.
  for (;;) {
    std::string line = AskLine(prompt);
    if (accept(line)) return;
    DeskPrintLine("Redo from start");
  }
}

}  // namespace

void DeskStart() {
  ConsoleOptions options;
  options.allowConsoleEnv = false;  // piped runs stay plain, whatever the environment says
  gDesk = DeskState{};
  gDesk.terminal = ConsoleStart(options);
  gDesk.started = true;
  if (gDesk.terminal) ScreenReset(LocalScreen());
}

void DeskStartPlain(std::istream& in, std::ostream& out) {
  gDesk = DeskState{};
  gDesk.in = &in;
  gDesk.out = &out;
}

void DeskStartSilent() {
  // Streams without a buffer: writes go nowhere, reads fail.
  static std::istream nothingIn(nullptr);
  // Static because gDesk keeps pointers to both streams after this function returns.
  static std::ostream nowhere(nullptr);
  DeskStartPlain(nothingIn, nowhere);
}

void DeskStop() {
  // Set before the refresh below, so that the colour change still reaches the terminal.
  DeskColor(kGrey, kBlack);
  if (gDesk.terminal) {
    ConsoleRefresh();
    ConsoleStop();
    // A second DeskStop now takes the plain branch and does not stop the console again.
    gDesk.terminal = false;
  } else {
    // Ends a prompt left open when input ran out, so whatever is printed next starts on its own
    // line.
    if (!gDesk.atLineStart) PlainLineEnd();
    gDesk.out->flush();
  }
}

bool DeskOnTerminal() { return gDesk.terminal; }

void DeskClear() {
  if (gDesk.terminal) {
    ScreenClearArea(LocalScreen());
  } else if (!gDesk.atLineStart) {
    PlainLineEnd();
  }
}

void DeskColor(int fg, int bg) {
  if (gDesk.terminal) ScreenSetColor(LocalScreen(), fg, bg);
}

void DeskAt(int row, int col) {
  if (gDesk.terminal) {
    ScreenSetCursor(LocalScreen(), row, col);
  } else if (!gDesk.atLineStart) {
    // The row and column are not imitated with blank lines: after "abc", DeskAt(10, 4) gives one
    // line break, and a second DeskAt gives none.
    PlainLineEnd();
  }
}

void DeskPrint(const std::string& text) {
  if (gDesk.terminal) {
    ScreenWrite(LocalScreen(), text, false);
  } else {
    PlainText(text);
  }
}

void DeskPrintLine(const std::string& text) {
  if (gDesk.terminal) {
    ScreenWrite(LocalScreen(), text, true);
  } else {
    PlainText(text);
    PlainLineEnd();
  }
}

void DeskShow() {
  if (gDesk.terminal) {
    ConsoleRefresh();
  } else {
    gDesk.out->flush();
  }
}

std::string AskLine(const std::string& prompt) {
  DeskPrint(prompt);
  std::string line;
  if (gDesk.terminal) {
    ConsoleRefresh();
    if (!ConsoleReadLine(line)) throw InputEnded{};
    return line;
  }
  gDesk.out->flush();
  // A last line without a line end still counts as an answer; only the next question finds the
  // input ended.
  if (!std::getline(*gDesk.in, line)) throw InputEnded{};
  // getline removes just the LF, so a CR LF script would otherwise answer "Y\r" instead of "Y".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // What a typist's Enter would have done to the screen.
  PlainLineEnd();
  return line;
}

double AskNumber(const std::string& prompt) {
  double value = 0;
  AskUntil(prompt, [&](const std::string& line) { return NumberAnswer(line, value); });
  return value;
}

TicketCount AskTicketCount(const std::string& prompt) {
  TicketCount value = 0;
  AskUntil(prompt, [&](const std::string& line) { return TicketCountAnswer(line, value); });
  return value;
}

float AskSingle(const std::string& prompt) {
  float value = 0;
  AskUntil(prompt, [&](const std::string& line) { return SingleAnswer(line, value); });
  return value;
}

std::string AskText(const std::string& prompt) {
  std::string value;
  AskUntil(prompt, [&](const std::string& line) { return TextAnswer(line, value); });
  return value;
}
