// The three line forms of the round's text files and the two ways of reading them.
//
// Written line: values separated by single commas, CR LF at the end; a text value in
// double quotes, unchanged (it never holds a double quote); a number in plain decimal
// (minus sign only when negative, no leading zeros, no point for a whole number).
// Plain line: the text unchanged, CR LF. Printed line: pieces run together, CR LF; a
// number among them is a printed number (PrintedNumber in common/text.h).
//
// Readers accept CR LF, a lone CR and a lone LF as line ends; writers write CR LF.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/ticket_count.h"

constexpr const char* kLineEnd = "\r\n";

// "\"" + text + "\"": a text value of a written line.
std::string Quoted(std::string_view text);
// The values (already in their written form: Quoted(...) or a number text) joined by
// commas, then CR LF.
std::string WrittenLine(std::initializer_list<std::string> values);
// The text, then CR LF.
std::string PlainLine(std::string_view text);
// The pieces run together, then CR LF.
std::string PrintedLine(std::initializer_list<std::string_view> pieces);
// Plain decimal of a single-precision number, as few digits as read back the same
// value, no exponent: 3, 2.5, -0.25.
std::string SingleText(float v);

// A reader over a file's lines. Field reading and whole-line reading may be mixed: both
// go on from where the last read stopped. Every read that finds nothing (the file has
// ended) or something malformed throws DataFileError naming `file` and the line.
struct LineReader {
  std::string file;                // name used in error messages
  std::vector<std::string> lines;  // without their line ends
  size_t line = 0;                 // index of the current line
  size_t col = 0;                  // position within it
  bool afterComma = false;         // the last field ended at a comma on this line
};

// A reader over `text` (for tests and for content already read).
LineReader ReaderOfText(const std::string& file, std::string_view text);
// Reads the whole file (DataFileError when it cannot be read or is missing).
LineReader OpenLineReader(const std::string& file);

// Field reading. Blanks in front of a field are skipped. A line that has nothing left is
// passed over and the field comes from the next line (a field list continues on the next
// line); only right after a comma is an empty field read where the line ends. The field
// ends at the comma after it (which is consumed) or at the line end (the reader moves to
// the next line). `what` names the field in error messages ("ticket code").
//
// A text field that begins with a double quote runs to the next double quote; anything
// after that quote up to the next comma or the line end is skipped. A missing closing
// quote is an error ("name without its closing quote"). Any other text field runs to
// the next comma or the line end and loses its trailing blanks.
std::string ReadTextField(LineReader& r, std::string_view what);
// A number field ends at a comma, a blank or the line end; it must be a plain decimal
// number (optional sign, digits, optional point and digits) or it is an error
// ("entries per day \"abc\" is not a number").
TicketCount ReadTicketCountField(LineReader& r, std::string_view what);
float ReadSingleField(LineReader& r, std::string_view what);

// Whole-line reading: the rest of the current line (the whole next line when the reader
// is at a line start), commas and blanks included; the reader moves to the next line.
std::string ReadWholeLine(LineReader& r, std::string_view what);

// True when only blanks and empty lines remain: no further field can be read.
bool NoMoreFields(const LineReader& r);
// 1-based number of the line the reader is on (for messages of callers).
int CurrentLineNumber(const LineReader& r);
