/*
 * Splits a file or a given text into lines, and each line into a name and a code, without holding
 * a whole file in memory. An open call resets the stream; NextTicket then looks for a line end in
 * the buffer, calls Fill while there is none, and hands the line to ParseStrictTicketLine. The
 * ticket's views point into the stream's buffer, so they hold only until the next NextTicket call.
 */
#include "common/ticket_stream.h"

#include <cstring>

#include "common/data_file.h"

namespace {

constexpr size_t kPiece = 1 << 20;

bool Blank(char c) { return c == ' '; }

// One text field from `col` on, as field reading takes it; `col` is left on the comma that
// ends it or at the line's end.
bool TextField(std::string_view line, size_t& col, std::string_view& value, const char* what, std::string& problem) {
  while (col < line.size() && Blank(line[col])) ++col;
  if (col < line.size() && line[col] == '"') {
    size_t close = line.find('"', col + 1);
    if (close == std::string_view::npos) {
      problem = std::string(what) + " without its closing quote";
      return false;
    }
    value = line.substr(col + 1, close - col - 1);
    // Text between the closing quote and the comma is dropped: "AB"xy,"C" still gives AB.
    size_t comma = line.find(',', close + 1);
    col = comma == std::string_view::npos ? line.size() : comma;
    return true;
  }
  size_t comma = line.find(',', col);
  if (comma == std::string_view::npos) comma = line.size();
  size_t end = comma;
  while (end > col && Blank(line[end - 1])) --end;
  value = line.substr(col, end - col);
  col = comma;
  return true;
}

// Reads more of the file into the buffer; false when nothing more comes.
bool Fill(TicketStream& s) {
  if (s.ended) return false;
  // Consumed bytes go first, so the buffer holds little more than one piece and an unfinished
  // line. Indexes the caller keeps move down by the old `at`.
  if (s.at > 0) {
    s.buffer.erase(0, s.at);
    s.at = 0;
  }
  size_t want = kPiece;
  // A negative `unread` means no length was set, so reading goes on until the source ends. With
  // 100 bytes left only 100 are asked for, and later growth of the file is not seen.
  if (s.unread >= 0 && static_cast<int64_t>(want) > s.unread) want = static_cast<size_t>(s.unread);
  if (want == 0) {
    s.ended = true;
    return false;
  }
  size_t had = s.buffer.size();
  s.buffer.resize(had + want);
  size_t got;
  try {
    got = ReadStreamPiece(s.source, s.buffer.data() + had, want);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(s.file, e);
  }
  s.buffer.resize(had + got);
  if (s.unread >= 0) s.unread -= static_cast<int64_t>(got);
  if (got == 0) {
    if (s.unread > 0) throw DataFileError(s.file, 0, "the file became shorter while it was read");
    s.ended = true;
    return false;
  }
  return true;
}

}  // namespace

bool ParseStrictTicketLine(std::string_view line, TicketView& ticket, std::string& problem) {
  // The written form itself, "NAME","CODE", needs no more than two finds.
  if (line.size() >= 5 && line[0] == '"' && line.back() == '"') {
    size_t close = line.find('"', 1);
    // The last character is a quote, so `close` is always found. For "AB","C" (8 characters)
    // `close` is 3, the name is 2 characters from 1, and the code is 8 - 3 - 4 = 1 character from
    // 6.
    if (close + 3 < line.size() && line[close + 1] == ',' && line[close + 2] == '"' &&
        line.find('"', close + 3) == line.size() - 1) {
      ticket.name = line.substr(1, close - 1);
      ticket.code = line.substr(close + 3, line.size() - close - 4);
      return true;
    }
  }
  size_t col = 0;
  while (col < line.size() && Blank(line[col])) ++col;
  if (col == line.size()) {
    problem = "empty line (a ticket needs a name and a ticket code)";
    return false;
  }
  if (!TextField(line, col, ticket.name, "name", problem)) return false;
  // The first field stopped at the line's end, not at a comma. A line that ends in its comma
  // passes here and gets an empty code.
  if (col >= line.size()) {
    problem = "ticket code is missing";
    return false;
  }
  ++col;  // the comma
  if (!TextField(line, col, ticket.code, "ticket code", problem)) return false;
  if (col < line.size()) {
    problem = "more than a name and a ticket code";
    return false;
  }
  return true;
}

namespace {

void Restart(TicketStream& stream, const std::string& file) {
  stream.file = file;
  stream.buffer.clear();
  stream.at = 0;
  stream.unread = -1;
  stream.ended = false;
  stream.afterCr = false;
  stream.line = 0;
}

}  // namespace

void OpenTicketStream(TicketStream& stream, const std::string& file, int64_t length) {
  Restart(stream, file);
  stream.unread = length;
  try {
    if (!OpenReadStream(file, stream.source)) throw DataFileError(file, 0, "the file is missing", true);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(file, e);
  }
  stream.buffer.reserve(kPiece);
}

void OpenTicketText(TicketStream& stream, const std::string& file, std::string_view text) {
  Restart(stream, file);
  stream.buffer.assign(text);
  // Makes Fill return at once, so the source, which was never opened here, is not read.
  stream.ended = true;
}

bool NextTicket(TicketStream& s, TicketView& ticket) {
  for (;;) {
    if (s.afterCr) {
      // The LF of a CR LF may lie in the next piece, so it is skipped only now; filling earlier
      // would have broken the views just handed out.
      if (s.at == s.buffer.size() && !Fill(s)) return false;
      if (s.buffer[s.at] == '\n') ++s.at;
      s.afterCr = false;
    }
    // The line end: CR LF, a lone CR or a lone LF. [from, scanned) holds none.
    size_t from = s.at, scanned = s.at, end = std::string::npos;
    for (;;) {
      const char* data = s.buffer.data();
      for (size_t i = scanned, n = s.buffer.size(); i < n; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
          end = i;
          break;
        }
      }
      if (end != std::string::npos) break;
      scanned = s.buffer.size();
      // Must be taken before Fill sets `at` to 0. With `at` 1000 and 1500 bytes held, `from`
      // becomes 0 and `scanned` 500, so no byte is searched twice.
      size_t shift = s.at;  // what Fill drops from the front
      if (!Fill(s)) break;
      from -= shift;
      scanned -= shift;
    }
    std::string_view line;
    if (end == std::string::npos) {
      if (from >= s.buffer.size()) return false;  // the file ended with a line end
      line = std::string_view(s.buffer).substr(from);
      s.at = s.buffer.size();
    } else {
      line = std::string_view(s.buffer).substr(from, end - from);
      s.afterCr = s.buffer[end] == '\r';
      s.at = end + 1;
    }
    // Counted before parsing, so the first line is reported as 1.
    ++s.line;
    std::string problem;
    if (!ParseStrictTicketLine(line, ticket, problem)) throw DataFileError(s.file, static_cast<int>(s.line), problem);
    return true;
  }
}

int64_t CountTickets(const std::string& file) {
  TicketStream stream;
  OpenTicketStream(stream, file);
  TicketView t;
  int64_t count = 0;
  while (NextTicket(stream, t)) ++count;
  return count;
}
