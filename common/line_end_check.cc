#include "common/line_end_check.h"

#include <algorithm>
#include <cstdint>

#include "common/line_forms.h"
#include "common/ticket_lines.h"
#include "platform/files.h"

namespace {

// The file's end is read backwards this much at a time, up to the longest last line
// looked at: a line past that is no ticket the door would ever have written.
constexpr int64_t kTailPiece = 4096;
constexpr int64_t kLongestOpenLine = int64_t{1} << 20;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A last line without its line end, and the offset it starts at.
struct OpenLastLine {
  bool found = false;
  bool tooLong = false;  // no line start within kLongestOpenLine of the end
  int64_t numberedAt = 0;  // the line ends before this offset number the line
  std::string text;
};

OpenLastLine FindOpenLastLine(const std::string& file) {
  OpenLastLine open;
  const int64_t size = DataFileSize(file);
  if (size <= 0) return open;
  return OnDataFile(file, [&]() -> OpenLastLine {
    for (int64_t want = kTailPiece;; want *= 2) {
      const int64_t from = std::max<int64_t>(0, size - want);
      const std::string tail = ReadAt(file, from, static_cast<size_t>(size - from));
      if (tail.empty() || IsLineEnd(tail.back())) return open;
      open.found = true;
      const size_t cut = tail.find_last_of("\r\n");
      if (cut != std::string::npos) {
        open.numberedAt = from + static_cast<int64_t>(cut) + 1;
        open.text = tail.substr(cut + 1);
        return open;
      }
      if (from == 0) {
        open.text = tail;
        return open;
      }
      if (want >= kLongestOpenLine) {
        open.tooLong = true;
        open.numberedAt = size;  // none comes after the line's start
        return open;
      }
    }
  });
}

// The number of the line that starts at `offset`: the line ends before it counted, CR LF
// as one, as the readers count them.
int64_t LineNumberAt(const std::string& file, int64_t offset) {
  int64_t ends = 0;
  bool afterCr = false;
  return OnDataFile(file, [&]() -> int64_t {
    ReadStream stream;
    if (!OpenReadStream(file, stream)) return 1;
    std::string piece(64 * 1024, '\0');
    for (int64_t at = 0; at < offset;) {
      size_t got = ReadStreamPiece(stream, piece.data(), piece.size());
      if (got == 0) break;
      got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(got), offset - at));
      for (size_t i = 0; i < got; ++i) {
        const char c = piece[i];
        if (c == '\r' || (c == '\n' && !afterCr)) ++ends;
        afterCr = c == '\r';
      }
      at += static_cast<int64_t>(got);
    }
    return ends + 1;
  });
}

}  // namespace

std::string LogLineEndToAdd(const std::string& file, const char* lineEnd) {
  const int64_t size = DataFileSize(file);
  if (size <= 0) return "";
  std::string last = OnDataFile(file, [&] { return ReadAt(file, size - 1, 1); });
  return last.empty() || IsLineEnd(last.back()) ? "" : lineEnd;
}

std::string TicketLineEndToAdd(const std::string& file) {
  const OpenLastLine open = FindOpenLastLine(file);
  if (!open.found) return "";
  std::string problem;
  TicketView ticket;
  if (open.tooLong) {
    problem = "longer than any ticket";
  } else if (ParseStrictTicketLine(open.text, ticket, problem)) {
    return kLineEnd;
  }
  const int line = static_cast<int>(std::min<int64_t>(LineNumberAt(file, open.numberedAt), INT32_MAX));
  throw DataFileError(file, line, "the last line, without its line end, is cut short: " + problem);
}

void AppendLogLines(const std::string& file, const std::string& lines) {
  const bool lfAlone = lines.size() >= 1 && lines.back() == '\n' && (lines.size() < 2 || lines[lines.size() - 2] != '\r');
  AppendDataFile(file, LogLineEndToAdd(file, lfAlone ? "\n" : kLineEnd) + lines);
}
