#include "common/ticket_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/data_file.h"

namespace {

// Small enough that a piece is still in the processor's cache when its lines are checked,
// and that several parts read side by side hold little memory.
constexpr size_t kPiece = 256 * 1024;
// A line carried over from one piece to the next fits beside a piece without the buffer
// growing.
constexpr size_t kCarry = 4096;

bool Blank(char c) { return c == ' '; }

// The first CR or LF of [p, p + n) (with `quoteToo` also the first '"'), or n: eight
// bytes at a time, as a line is short and a byte-by-byte scan was most of a pass over a
// large sold.dat.
template <bool quoteToo = false>
inline size_t FindLineEnd(const char* p, size_t n) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kEach = 0x0101010101010101ull;
  // The high bit of every byte of v that is 0, and of no other byte.
  auto zeroBytes = [](uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    uint64_t hits = zeroBytes(w ^ (kEach * '\n')) | zeroBytes(w ^ (kEach * '\r'));
    if constexpr (quoteToo) hits |= zeroBytes(w ^ (kEach * '"'));
    if (hits != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(hits) : std::countl_zero(hits);
      return i + static_cast<size_t>(bit / 8);
    }
  }
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r' || (quoteToo && p[i] == '"')) return i;
  return n;
}

bool LineEnd(char c) { return c == '\n' || c == '\r'; }

// The written form "NAME","CODE" followed by its line end, all within [at, size): the
// line and the ticket, as the general path below would take them, in one scan of it.
// False for any other line, or one whose end is not in the buffer yet.
bool WrittenLine(const std::string& buffer, size_t at, std::string_view& line, TicketView& ticket) {
  const size_t size = buffer.size();
  const char* data = buffer.data();
  if (at >= size || data[at] != '"') return false;
  const size_t close = at + 1 + FindLineEnd<true>(data + at + 1, size - at - 1);
  if (close + 3 >= size || data[close] != '"' || data[close + 1] != ',' || data[close + 2] != '"') return false;
  const size_t last = close + 3 + FindLineEnd<true>(data + close + 3, size - close - 3);
  if (last + 1 >= size || data[last] != '"' || !LineEnd(data[last + 1])) return false;
  line = std::string_view(data + at, last + 1 - at);
  ticket.name = std::string_view(data + at + 1, close - at - 1);
  ticket.code = std::string_view(data + close + 3, last - close - 3);
  return true;
}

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
  if (s.at > 0) {
    s.buffer.erase(0, s.at);
    s.bufferStart += static_cast<int64_t>(s.at);
    s.at = 0;
  }
  size_t want = kPiece;
  if (s.unread >= 0 && static_cast<int64_t>(want) > s.unread) want = static_cast<size_t>(s.unread);
  if (want == 0) {
    s.ended = true;
    return false;
  }
  size_t had = s.buffer.size();
  s.buffer.resize(had + want);
  size_t got = OnDataFile(s.file, [&] { return ReadStreamPiece(s.source, s.buffer.data() + had, want); });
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
  stream.bufferStart = 0;
  stream.lineStart = 0;
}

}  // namespace

void OpenTicketStream(TicketStream& stream, const std::string& file, int64_t length, int64_t offset) {
  Restart(stream, file);
  stream.unread = length;
  stream.bufferStart = offset;
  if (!OnDataFile(file, [&] { return OpenReadStream(file, stream.source, offset); })) {
    throw DataFileError(file, 0, "the file is missing", true);
  }
  // A short read (a ticket looked up again by its number) needs no whole piece.
  stream.buffer.reserve(length >= 0 ? std::min<size_t>(kPiece + kCarry, static_cast<size_t>(length)) : kPiece + kCarry);
}

void OpenTicketText(TicketStream& stream, const std::string& file, std::string_view text) {
  Restart(stream, file);
  stream.buffer.assign(text);
  stream.ended = true;
}

namespace {

// The line [from, end) of the buffer taken, `end` its line end's place (or the buffer's end).
void TookLine(TicketStream& s, size_t from, size_t end) {
  ++s.line;
  s.lineStart = s.bufferStart + static_cast<int64_t>(from);
  s.afterCr = end < s.buffer.size() && s.buffer[end] == '\r';
  s.at = end < s.buffer.size() ? end + 1 : end;
}

}  // namespace

bool NextTicket(TicketStream& s, TicketView& ticket) {
  if (s.afterCr) {
    if (s.at == s.buffer.size() && !Fill(s)) return false;
    if (s.buffer[s.at] == '\n') ++s.at;
    s.afterCr = false;
  }
  std::string_view line;
  if (WrittenLine(s.buffer, s.at, line, ticket)) {
    TookLine(s, s.at, s.at + line.size());
    return true;
  }
  // The line end: CR LF, a lone CR or a lone LF. [from, scanned) holds none.
  size_t from = s.at, scanned = s.at, end = std::string::npos;
  for (;;) {
    const size_t found = scanned + FindLineEnd(s.buffer.data() + scanned, s.buffer.size() - scanned);
    if (found < s.buffer.size()) {
      end = found;
      break;
    }
    scanned = s.buffer.size();
    // What Fill drops from the front, even when nothing more comes after it.
    const int64_t before = s.bufferStart;
    const bool more = Fill(s);
    const size_t shift = static_cast<size_t>(s.bufferStart - before);
    from -= shift;
    scanned -= shift;
    if (!more) break;
  }
  if (end == std::string::npos) {
    if (from >= s.buffer.size()) return false;  // the file ended with a line end
    end = s.buffer.size();
  }
  line = std::string_view(s.buffer).substr(from, end - from);
  TookLine(s, from, end);
  std::string problem;
  if (!ParseStrictTicketLine(line, ticket, problem)) throw DataFileError(s.file, static_cast<int>(s.line), problem);
  return true;
}

namespace {

// The quotes, commas, CRs and LFs of 64 bytes: bit i for byte i.
struct ByteMasks {
  uint64_t quote = 0, comma = 0, cr = 0, lf = 0;
};

#if defined(__SSE2__)
inline ByteMasks MasksOf(const char* p) {
  const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','), cr = _mm_set1_epi8('\r'),
                lf = _mm_set1_epi8('\n');
  ByteMasks m;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    auto bits = [&](__m128i c) { return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << (16 * k); };
    m.quote |= bits(quote);
    m.comma |= bits(comma);
    m.cr |= bits(cr);
    m.lf |= bits(lf);
  }
  return m;
}
#else
inline ByteMasks MasksOf(const char* p) {
  ByteMasks m;
  for (int i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == '"') m.quote |= bit;
    if (p[i] == ',') m.comma |= bit;
    if (p[i] == '\r') m.cr |= bit;
    if (p[i] == '\n') m.lf |= bit;
  }
  return m;
}
#endif

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline uint64_t HitsOf(__m256i lo, __m256i hi, char c) {
  const __m256i k = _mm256_set1_epi8(c);
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, k)))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, k)))} << 32;
}

struct Avx2Masks {
  [[gnu::target("avx2")]] static ByteMasks Of(const char* p) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return {HitsOf(lo, hi, '"'), HitsOf(lo, hi, ','), HitsOf(lo, hi, '\r'), HitsOf(lo, hi, '\n')};
  }
  // A carry-less product with all ones is the prefix parity, in one instruction.
  [[gnu::target("pclmul")]] static uint64_t Parity(uint64_t x) {
    const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<int64_t>(x)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
  }
};
#endif

// Bit i set when p[i] is a quote, CR or LF, for the 64 bytes from p.
inline uint64_t SpecialsOf(const char* p) {
  const ByteMasks m = MasksOf(p);
  return m.quote | m.cr | m.lf;
}

// Bit i of the result: the parity of bits 0..i of x.
inline uint64_t PrefixParity(uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

struct PlainMasks {
  static ByteMasks Of(const char* p) { return MasksOf(p); }
  static uint64_t Parity(uint64_t x) { return PrefixParity(x); }
};

// Where the lines from text[at] on (a line start) stop being taken whole windows of 64
// bytes at a time: the place after the last line end of the windows whose every quote,
// CR and LF has its part in "NAME","CODE" and a line end. A window is taken only with the
// 64 bytes after it in the text, so that a line end's next byte is known. `stop` is where
// the first window not taken begins; `lines` grows by the lines taken, up to `most`.
template <class Masks>
size_t TakeWrittenWindows(const char* text, size_t size, size_t at, int64_t most, int64_t& linesTaken,
                          size_t& lastLineStart, size_t& stop) {
  int64_t lines = linesTaken;
  size_t lastStart = lastLineStart;
  // Bit 63 of the window before: a line end (the text's start counts as one), a closing
  // quote's comma-quote, the closing quote of a code, its CR; and whether the last
  // closing quote closed a name.
  uint64_t endBefore = uint64_t{1} << 63, nameCloseBefore = 0, codeCloseBefore = 0, crBefore = 0, odd = 0;
  size_t b = at;
  if (b + 128 > size) {
    stop = b;
    return at;
  }
  ByteMasks next = Masks::Of(text + b);
  for (; b + 128 <= size; b += 64) {
    const ByteMasks cur = next;
    next = Masks::Of(text + b + 64);
    const uint64_t q = cur.quote, n = cur.lf, r = cur.cr;
    const uint64_t q2 = (q >> 2) | (next.quote << 62);
    const uint64_t c1 = (cur.comma >> 1) | (next.comma << 63);
    const uint64_t n1 = (n >> 1) | (next.lf << 63), r1 = (r >> 1) | (next.cr << 63);
    // The quote that closes a name ("," after it), the one that opens the code, the one
    // that closes the code (a CR or LF after it), the line end's first byte.
    const uint64_t nameClose = q & c1 & q2;
    const uint64_t codeOpen = (nameClose << 2) | (nameCloseBefore >> 62);
    const uint64_t codeClose = q & (r1 | n1);
    const uint64_t term = (codeClose << 1) | (codeCloseBefore >> 63);
    const uint64_t termCr = term & r;
    const uint64_t crLf = ((termCr << 1) | (crBefore >> 63)) & n;
    // The last byte of each line end: a LF, a CR with no LF after it, the LF of CR LF.
    const uint64_t ends = (term & n & ~crLf) | (termCr & ~n1) | crLf;
    const uint64_t starts = (ends << 1) | (endBefore >> 63);
    uint64_t bad = q ^ (starts | nameClose | codeOpen | codeClose);
    bad |= (nameClose & codeOpen) | (starts & (nameClose | codeOpen | codeClose)) | (codeOpen & codeClose);
    bad |= (r | n) & ~(term | crLf);
    // Each line closes its name before its code: the closing quotes alternate.
    const uint64_t closes = nameClose | codeClose;
    const uint64_t parity = Masks::Parity(closes) ^ odd;
    bad |= (nameClose & ~parity) | (codeClose & parity);
    const int count = std::popcount(ends);
    if (bad != 0 || lines + count > most) break;
    if (count > 0) {
      const int last = 63 - std::countl_zero(ends);
      const uint64_t before = ends & ~(uint64_t{1} << last);
      lastStart = before != 0 ? b + static_cast<size_t>(64 - std::countl_zero(before)) : at;
      at = b + static_cast<size_t>(last) + 1;
      lines += count;
    }
    endBefore = ends;
    nameCloseBefore = nameClose;
    codeCloseBefore = codeClose;
    crBefore = termCr;
    odd = parity >> 63 ? ~uint64_t{0} : 0;
  }
  stop = b;
  linesTaken = lines;
  lastLineStart = lastStart;
  return at;
}

size_t TakeWindows(const char* text, size_t size, size_t at, int64_t most, int64_t& lines, size_t& lastStart,
                   size_t& stop);

#if defined(__x86_64__)
[[gnu::target("avx2,pclmul,popcnt,bmi"), gnu::flatten]] size_t TakeWindowsAvx2(const char* text, size_t size, size_t at, int64_t most,
                                                             int64_t& lines, size_t& lastStart, size_t& stop) {
  return TakeWrittenWindows<Avx2Masks>(text, size, at, most, lines, lastStart, stop);
}
#endif

size_t TakeWindows(const char* text, size_t size, size_t at, int64_t most, int64_t& lines, size_t& lastStart,
                   size_t& stop) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                           __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
  if (avx2) return TakeWindowsAvx2(text, size, at, most, lines, lastStart, stop);
#endif
  return TakeWrittenWindows<PlainMasks>(text, size, at, most, lines, lastStart, stop);
}

// The quotes and line ends of [base, base + size) found 64 bytes at a time, from the front.
class Specials {
 public:
  Specials(const char* base, size_t size) : base_(base), size_(size) {}
  // The first quote, CR or LF at or after `pos`, or size when none is.
  size_t From(size_t pos) {
    if (pos >= size_) return size_;
    size_t window = pos & ~size_t{63};
    if (window != window_) Load(window);
    uint64_t bits = bits_ & (~uint64_t{0} << (pos & 63));
    while (bits == 0) {
      window += 64;
      if (window >= size_) return size_;
      Load(window);
      bits = bits_;
    }
    return window + static_cast<size_t>(std::countr_zero(bits));
  }

 private:
  void Load(size_t window) {
    window_ = window;
    if (window + 64 <= size_) {
      bits_ = SpecialsOf(base_ + window);
      return;
    }
    char tail[64] = {};  // zeros: no special bytes past the end
    std::memcpy(tail, base_ + window, size_ - window);
    bits_ = SpecialsOf(tail);
  }

  const char* base_;
  size_t size_;
  size_t window_ = ~size_t{0};
  uint64_t bits_ = 0;
};

}  // namespace

size_t CountWrittenLines(const char* text, size_t size, int64_t most, int64_t& lines, size_t& lastStart) {
  Specials specials(text, size);
  size_t at = 0;
  lines = 0;
  for (;;) {
    // Most lines go by whole windows; the window where that stops (a line out of the
    // form, the text's end, `most`) is taken line by line, and then windows again.
    size_t stop = 0;
    at = TakeWindows(text, size, at, most, lines, lastStart, stop);
    const size_t until = stop + 64;
    while (at < until) {
      if (lines >= most || at >= size || text[at] != '"') return at;
      // "NAME","CODE": no quote, CR or LF within either text.
      const size_t close = specials.From(at + 1);
      if (close + 2 >= size || text[close] != '"' || text[close + 1] != ',' || text[close + 2] != '"') return at;
      const size_t last = specials.From(close + 3);
      if (last + 1 >= size || text[last] != '"') return at;
      size_t next = last + 2;
      if (text[last + 1] == '\r') {
        if (next >= size) return at;  // whether a LF follows is not known yet
        if (text[next] == '\n') ++next;
      } else if (text[last + 1] != '\n') {
        return at;
      }
      lastStart = at;
      ++lines;
      at = next;
    }
  }
}

int64_t SkipWrittenTickets(TicketStream& s, int64_t most) {
  if (s.afterCr) {
    if (s.at == s.buffer.size()) return 0;
    if (s.buffer[s.at] == '\n') ++s.at;
    s.afterCr = false;
  }
  int64_t lines = 0;
  size_t lastStart = 0;
  const size_t taken = CountWrittenLines(s.buffer.data() + s.at, s.buffer.size() - s.at, most, lines, lastStart);
  if (lines > 0) {
    s.line += lines;
    s.lineStart = s.bufferStart + static_cast<int64_t>(s.at + lastStart);
    s.at += taken;
  }
  return lines;
}

int64_t CountTickets(const std::string& file) {
  TicketStream stream;
  OpenTicketStream(stream, file);
  TicketView t;
  int64_t count = 0;
  for (;;) {
    count += SkipWrittenTickets(stream, std::numeric_limits<int64_t>::max());
    if (!NextTicket(stream, t)) return count;
    ++count;
  }
}

int64_t NextLineStart(const std::string& file, int64_t offset, int64_t length) {
  ReadStream source;
  return OnDataFile(file, [&]() -> int64_t {
    if (offset >= length || !OpenReadStream(file, source, offset)) return length;
    std::string piece(64 * 1024, '\0');
    for (int64_t at = offset; at < length;) {
      size_t got = ReadStreamPiece(source, piece.data(), piece.size());
      if (got == 0) return length;
      got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(got), length - at));
      const size_t end = FindLineEnd(piece.data(), got);
      if (end < got) {
        int64_t next = at + static_cast<int64_t>(end) + 1;
        if (piece[end] == '\r' && next < length) {
          // A LF right after the CR belongs to the same line end.
          char after = end + 1 < got ? piece[end + 1] : '\0';
          if (end + 1 >= got && ReadStreamPiece(source, &after, 1) != 1) return std::min(next, length);
          if (after == '\n') ++next;
        }
        return std::min(next, length);
      }
      at += static_cast<int64_t>(got);
    }
    return length;
  });
}
