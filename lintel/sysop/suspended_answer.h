// What the chat and the shell keep of the answer they interrupt: the screen, the cursor,
// the text typed so far and whether it is to end without a line end, given back unchanged
// when they end.
#pragma once

#include <cstdint>
#include <string>

struct SuspendedAnswer {
  uint16_t image[2000];
  int16_t row = 1;
  int16_t col = 1;
  std::string answer;
  bool skipNewLine = false;
};

// Saves the local screen, CursorRow, CursorCol, InputText and SkipInputNewLine; the
// latter is cleared, so the answers read meanwhile end with their own line ends.
void SuspendAnswer(SuspendedAnswer& saved);
// Redraws the saved rows 1-23 on both screens, places both cursors where they were and
// puts the answer back into InputText and its SkipInputNewLine.
void ResumeAnswer(const SuspendedAnswer& saved);
