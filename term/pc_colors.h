// The 16 colours of the PC text screen, by the numbers the attribute byte, the colour
// codes of texts and the door's output calls use. Backgrounds take the first eight.
#pragma once

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kGreen = 2;
constexpr int kCyan = 3;
constexpr int kRed = 4;
constexpr int kMagenta = 5;
constexpr int kBrown = 6;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kBrightBlue = 9;
constexpr int kBrightGreen = 10;
constexpr int kBrightCyan = 11;
constexpr int kBrightRed = 12;
constexpr int kBrightMagenta = 13;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;

// Added to a foreground colour of the local screen (MakeAttribute, ScreenSetColor): the
// cell blinks.
constexpr int kBlinking = 16;
