// Ticket counts: signed 64-bit fixed-point numbers with four decimal places, held as the
// value times 10000 (tickets in the round, per caller, left, held, extra allowances).
//
// Written form (in written lines, and the number text shown on screens): plain decimal,
// a minus sign only when negative, no leading zeros (so a count below one starts with
// the point), no point for a whole number, otherwise up to four decimals without
// trailing zeros: 250, -3, 0, 2.5, .5, -.0001. It reads back to the same count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TicketCount = int64_t;

constexpr TicketCount kTicketScale = 10000;

// n whole tickets.
constexpr TicketCount WholeTickets(int64_t n) { return n * kTicketScale; }

// Parses a plain decimal number (optional sign, digits, optional point and digits; at
// least one digit; no blanks). More than four decimals are rounded to four, halves to
// the even neighbour. False when the text is not such a number or does not fit.
bool ParseTicketCount(std::string_view text, TicketCount& out);

// The nearest count of a value (halves to the even neighbour), held at the ends of the
// range (for values computed or typed as floating point).
TicketCount TicketCountOfValue(double v);

// The written form above.
std::string TicketCountText(TicketCount c);
// A printed number: a blank (or the minus sign), the written form of the size, a blank.
std::string PrintedTicketCount(TicketCount c);
