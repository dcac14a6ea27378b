// How the utility takes a typed answer and shows a number. Pure: the answer's text in,
// the value (or a refusal, which the console answers with "Redo from start") out.
#pragma once

#include <string>
#include <string_view>

#include "common/ticket_count.h"

// A number answer: blanks around an optional sign, digits and an optional decimal point
// with more digits. An empty or blank answer is 0. False for anything else (letters, a
// second value after a comma).
bool NumberAnswer(std::string_view answer, double& value);
// The same forms, taken exactly as a ticket count or a single-precision number; false
// also when the value does not fit.
bool TicketCountAnswer(std::string_view answer, TicketCount& value);
bool SingleAnswer(std::string_view answer, float& value);

// A text answer, read as one field of a written line: blanks in front skipped; in double
// quotes it may hold commas (anything after the closing quote is dropped); otherwise it
// ends at a comma and loses its trailing blanks. False when a second field follows (a
// comma after the first) or a quote is not closed. An empty answer is the empty text.
bool TextAnswer(std::string_view answer, std::string& text);

// "Y" or "y".
bool IsYes(std::string_view text);
bool IsNo(std::string_view text);

// A single-precision number as a printed number: a blank (or the minus sign), the plain
// decimal digits, a blank.
std::string PrintedSingle(float v);
