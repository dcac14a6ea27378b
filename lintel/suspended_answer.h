// What the chat and the shell keep of the answer they interrupt: the screen, the cursor
// and the text typed so far, given back unchanged when they end.
#pragma once

#include <cstdint>
#include <string>

struct SuspendedAnswer {
  uint16_t image[2000];
  int16_t row = 1;
  int16_t col = 1;
  std::string answer;
};

// Saves the local screen, CursorRow, CursorCol and InputText.
void SuspendAnswer(SuspendedAnswer& saved);
// Redraws the saved rows 1-23 on both screens, places both cursors where they were and
// puts the answer back into InputText.
void ResumeAnswer(const SuspendedAnswer& saved);
