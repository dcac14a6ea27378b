// The ANSI escape-sequence reader: the reading of a control sequence's parameters (the
// state machine is inline in the header).
#include "term/ansi_parser.h"

#include <algorithm>

AnsiArgs AnsiReadArgs(std::string_view params) {
  AnsiArgs a;
  a.value[0] = 0;
  a.given[0] = false;
  a.count = 1;
  for (char c : params) {
    if (c == ';' || c == ':') {
      if (a.count == kAnsiMaxArgs) break;
      a.value[a.count] = 0;
      a.given[a.count] = false;
      ++a.count;
    } else if (c >= '0' && c <= '9') {
      int& v = a.value[a.count - 1];
      v = std::min(9999, v * 10 + (c - '0'));
      a.given[a.count - 1] = true;
    }
  }
  return a;
}

bool AnsiPrivate(const AnsiCsi& seq) {
  return !seq.params.empty() && (seq.params[0] == '?' || seq.params[0] == '<' || seq.params[0] == '=' ||
                                 seq.params[0] == '>');
}

bool AnsiErasesScreen(const AnsiCsi& seq) {
  return seq.final == 'J' && !AnsiPrivate(seq) && AnsiReadArgs(seq.params).Get(0, 0) == 2;
}
