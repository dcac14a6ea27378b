// A notice of lines put on the caller's screen.
#pragma once

#include <vector>

#include "raffle/notice_line.h"

// Each line centred on its row in its colour on black, a bell with the first.
void ShowNotice(const std::vector<NoticeLine>& lines);
