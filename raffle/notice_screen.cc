/*
 * Prints a notice line by line, ringing the bell once however many lines follow.
 */
#include "raffle/notice_screen.h"

#include "lintel/output/text_output.h"

void ShowNotice(const std::vector<NoticeLine>& lines) {
  bool first = true;
  for (const NoticeLine& line : lines) {
    PrintText(line.text, {.fg = line.fg, .bell = first, .row = line.row, .col = 1, .center = true});
    first = false;
  }
}
