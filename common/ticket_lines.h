// sold.dat's format, and temptick.dat's and tempwin.dat's: one written line per ticket
// with two text values, the caller's name and the ticket code: "NAME","ABCD123" CR LF.
// temptick.dat holds the tickets of the current call only; sold.dat every ticket sold in
// the round, in the order the calls ended. The one module of the format: the written
// line, and two readings of it:
//  - strict, a line at a time (TicketStream, or whole with ReadTicketLinesStrict): every
//    line one ticket, as the draw and the checks of sold.dat read it;
//  - field reading (ReadTicketLines), where a field may run over a line end, as the
//    door's own files are read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

constexpr const char* kTempTicketsFile = "temptick.dat";
constexpr const char* kSoldFile = "sold.dat";

struct TicketLine {
  std::string name;
  std::string code;

  bool operator==(const TicketLine&) const = default;
};

std::string TicketLineText(const TicketLine& ticket);
// All tickets of the file, read by field reading (two text fields each);
// DataFileError when missing or malformed.
std::vector<TicketLine> ReadTicketLines(const std::string& file);
std::vector<TicketLine> ParseTicketLines(const std::string& file, std::string_view text);
// Appends one ticket (one write), after the line end a whole last ticket lacks;
// DataFileError for a last line cut short (common/line_end_check.h).
void AppendTicketLine(const std::string& file, const TicketLine& ticket);
// Appends the tickets as one block (one write), so that another node's lines never fall
// between them; the file's end as AppendTicketLine takes it.
void AppendTicketLines(const std::string& file, const std::vector<TicketLine>& tickets);

// The strict reading, whole: sold.dat and tempwin.dat read as TicketStream reads them.
// DataFileError when the file is missing or a line is malformed.
std::vector<TicketLine> ReadTicketLinesStrict(const std::string& file);
std::vector<TicketLine> ParseTicketLinesStrict(const std::string& file, std::string_view text);

// sold.dat and tempwin.dat read a line at a time, the way the draw needs them: every line
// one ticket, a name and a ticket code read by field reading within that line (where field
// reading would carry a field over to the next line or take a third field from a line, the
// file is malformed and the error names the line). The file goes through a buffer of fixed
// size, so a reader holds one line at a time whatever the file's length.
struct TicketView {
  std::string_view name;
  std::string_view code;
};

// One line (without its line end) as a ticket; false with `problem` set ("ticket code is
// missing") when it does not hold exactly one.
bool ParseStrictTicketLine(std::string_view line, TicketView& ticket, std::string& problem);

struct TicketStream {
  std::string file;         // the name in error messages
  ReadStream source;        // not open: `text` is the whole input
  std::string buffer;       // what was read and not yet taken
  size_t at = 0;            // the next unread byte of buffer
  int64_t unread = -1;      // bytes of the file still to read (-1: to its end)
  bool ended = false;       // nothing more comes into the buffer
  bool afterCr = false;     // the last line ended at a CR (a LF right after it belongs to it)
  int64_t line = 0;         // 1-based number of the last line taken
  int64_t bufferStart = 0;  // the file offset of buffer[0]
  int64_t lineStart = 0;    // the file offset where the last line taken begins
};

// The file from byte `offset` (a line's start; lines are numbered from there); with
// `length` >= 0 only that many bytes, and DataFileError when the file has fewer.
// DataFileError (missing set) when there is no file.
void OpenTicketStream(TicketStream& stream, const std::string& file, int64_t length = -1, int64_t offset = 0);
// The same over text already in memory.
void OpenTicketText(TicketStream& stream, const std::string& file, std::string_view text);
// The next ticket (its texts live until the next call); false at the end. DataFileError
// naming the line when it is malformed.
bool NextTicket(TicketStream& stream, TicketView& ticket);

// Takes up to `most` tickets from what the stream holds already, as NextTicket would take
// them, while they are whole lines in the written form; how many. The check is a few byte
// compares a line over a scan of 64 bytes at a time: a reader that only counts calls this
// and NextTicket in turn, and NextTicket reads on and takes (or tells) the other lines.
int64_t SkipWrittenTickets(TicketStream& stream, int64_t most);
// The lines from text[0] on in the written form "NAME","CODE" with a whole line end (a CR
// with the byte after it), up to `most`: where they end, how many (`lines`) and where the
// last begins (`lastStart`, set only when lines > 0).
size_t CountWrittenLines(const char* text, size_t size, int64_t most, int64_t& lines, size_t& lastStart);

// The tickets of the file, counted through the stream; DataFileError as NextTicket.
int64_t CountTickets(const std::string& file);

// Where the first line that begins at or after `offset` begins (after the first line end
// found from `offset` on), or `length` when none does before it: a place to split the
// file's first `length` bytes so that each part holds whole lines.
int64_t NextLineStart(const std::string& file, int64_t offset, int64_t length);
