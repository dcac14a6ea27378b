/*
 * Turns a change into the text of one journal record and reads a run of such records back;
 * opening, syncing and applying are left to the caller. JournalText and ParseStep mirror each
 * other field by field, so a change to one needs the same change in the other. Each record ends
 * with a hash of its own text, by which ParseJournal tells a whole record from one cut short and
 * stops at the first that fails.
 */
#include "common/round_journal.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::string_view kHeader = "raffle journal\n";

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211u;
  }
  return h;
}

// Zero-padded to 16 digits, so 255 gives "00000000000000ff"; the 17th byte of the buffer holds the
// terminating NUL.
std::string HashText(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Accepts just the form HashText writes: 16 digits, lower case.
bool HexDigits(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The length goes first so that a path holding blanks reads back whole: "raffle.log" becomes "10
// raffle.log".
std::string PathField(const std::string& path) { return std::to_string(path.size()) + " " + path; }

// Reads the journal from `at` on; every take fails (false) at anything unexpected.
struct Cursor {
  std::string_view text;
  size_t at = 0;

  // Moves on only when the word matches, so a caller can try one keyword after another from the
  // same place.
  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  bool Number(int64_t& v) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    // from_chars would take a minus sign; asking for a digit first keeps every number read at zero
    // or above. One too large for int64_t fails below.
    if (begin == end || *begin < '0' || *begin > '9') return false;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc()) return false;
    at += static_cast<size_t>(ptr - begin);
    return true;
  }
  bool Bytes(int64_t n, std::string& out) {
    // Compared with what is left, not added to `at`, so a huge count cannot overflow.
    if (n < 0 || static_cast<uint64_t>(n) > text.size() - at) return false;
    out.assign(text.substr(at, static_cast<size_t>(n)));
    at += static_cast<size_t>(n);
    return true;
  }
  bool Path(std::string& out) {
    int64_t n = 0;
    return Number(n) && Literal(" ") && Bytes(n, out);
  }
  // Up to `stop`, which is passed over; at least one byte, none of them a blank.
  bool Word(char stop, size_t most, std::string& out) {
    size_t e = text.find(stop, at);
    if (e == std::string_view::npos || e == at || e - at > most) return false;
    std::string_view word = text.substr(at, e - at);
    if (word.find(' ') != std::string_view::npos || word.find('\n') != std::string_view::npos) return false;
    out.assign(word);
    at = e + 1;
    return true;
  }
};

bool ParseTag(Cursor& c, JournalTag& tag) {
  return c.Word(' ', 16, tag.generation) && HexDigits(tag.generation) && c.Word('\n', 64, tag.boot);
}

bool ParseStep(Cursor& c, JournalStep& step) {
  if (c.Literal("write ")) {
    step.kind = JournalStep::kWrite;
    int64_t cut = 0, n = 0;
    // The byte count, not a line end, bounds the data, so written bytes may hold newlines or even
    // "commit ". Two bytes "hi" at offset 120 with the cut read as "write 10 raffle.log 120 1 2",
    // then "hi" on its own line.
    if (!(c.Path(step.path) && c.Literal(" ") && c.Number(step.offset) && c.Literal(" ") && c.Number(cut) &&
          (cut == 0 || cut == 1) && c.Literal(" ") && c.Number(n) && c.Literal("\n") && c.Bytes(n, step.bytes)))
      return false;
    step.cutAfter = cut == 1;
  } else if (c.Literal("rename ")) {
    step.kind = JournalStep::kRename;
    if (!(c.Path(step.temp) && c.Literal(" ") && c.Path(step.path))) return false;
  } else if (c.Literal("cut ")) {
    step.kind = JournalStep::kCut;
    if (!(c.Path(step.path) && c.Literal(" ") && c.Number(step.offset))) return false;
  } else {
    return false;
  }
  return c.Literal("\n");
}

}  // namespace

JournalStep WriteStep(std::string path, int64_t offset, std::string bytes, bool cutAfter) {
  JournalStep s;
  s.kind = JournalStep::kWrite;
  s.path = std::move(path);
  s.offset = offset;
  s.bytes = std::move(bytes);
  s.cutAfter = cutAfter;
  return s;
}

JournalStep RenameStep(std::string temp, std::string path) {
  JournalStep s;
  s.kind = JournalStep::kRename;
  s.path = std::move(path);
  s.temp = std::move(temp);
  return s;
}

JournalStep CutStep(std::string path, int64_t length) {
  JournalStep s;
  s.kind = JournalStep::kCut;
  s.path = std::move(path);
  // For a cut, `offset` carries the length the file is to keep.
  s.offset = length;
  return s;
}

std::string JournalText(const RoundChange& change, const JournalTag& tag) {
  std::string out(kHeader);
  // An unknown boot is written as "-", since Word refuses an empty field. Without a generation the
  // line is left out, and ParseJournal then lets the record stand only by itself.
  if (!tag.generation.empty()) out += "log " + tag.generation + " " + (tag.boot.empty() ? "-" : tag.boot) + "\n";
  for (const JournalStep& s : change.steps) {
    switch (s.kind) {
      case JournalStep::kWrite:
        out += "write " + PathField(s.path) + " " + std::to_string(s.offset) + " " + (s.cutAfter ? "1" : "0") + " " +
               std::to_string(s.bytes.size()) + "\n" + s.bytes + "\n";
        break;
      case JournalStep::kRename:
        out += "rename " + PathField(s.temp) + " " + PathField(s.path) + "\n";
        break;
      case JournalStep::kCut:
        out += "cut " + PathField(s.path) + " " + std::to_string(s.offset) + "\n";
        break;
    }
  }
  // The hash covers everything from the header up to, but not including, "commit ".
  return out + "commit " + HashText(Fnv1a(out)) + "\n";
}

namespace {

// The record from c.at on; false (c.at anywhere) when there is none, whole.
bool ParseRecord(Cursor& c, std::string_view trustedBoot, JournalRecord& record) {
  const size_t start = c.at;
  if (!c.Literal(kHeader)) return false;
  if (c.Literal("log ") && !ParseTag(c, record.tag)) return false;
  for (;;) {
    size_t stepStart = c.at;
    if (c.Literal("commit ")) {
      std::string hash;
      if (!c.Bytes(16, hash) || !HexDigits(hash) || !c.Literal("\n")) return false;
      // A done line cut short is not consumed: the record still counts, as not done, and the
      // leftover bytes lie past its end.
      record.done = c.Literal(kJournalDoneLine);
      const bool trusted = record.done && !trustedBoot.empty() && record.tag.boot == trustedBoot;
      // A done record of the given boot is accepted without computing its hash; any other must
      // match.
      return trusted || hash == HashText(Fnv1a(c.text.substr(start, stepStart - start)));
    }
    JournalStep step;
    if (!ParseStep(c, step)) return false;
    record.change.steps.push_back(std::move(step));
  }
}

}  // namespace

ParsedJournal ParseJournal(std::string_view bytes, std::string_view trustedBoot) {
  ParsedJournal parsed;
  Cursor c{bytes};
  while (c.at < bytes.size()) {
    JournalRecord record;
    if (!ParseRecord(c, trustedBoot, record)) break;
    // A record of earlier versions stands alone; the others share the first one's generation.
    bool alone = record.tag.generation.empty();
    // Stops at records of another generation, such as older ones lying behind a restarted journal.
    if (!parsed.records.empty() && (alone || record.tag.generation != parsed.records[0].tag.generation)) break;
    parsed.records.push_back(std::move(record));
    // Moved only after a record is accepted, so `end` never takes in a rejected one.
    parsed.end = c.at;
    if (alone) break;
  }
  return parsed;
}

std::string NextJournalGeneration(const std::string& previous) {
  uint64_t g = 0;
  if (HexDigits(previous)) {
    std::from_chars(previous.data(), previous.data() + previous.size(), g, 16);
    // Counts up in hex, "00000000000000ff" giving "0000000000000100"; past the largest value it
    // wraps to zero.
    return HashText(g + 1);
  }
  // A journal made anew: its generation only has to be one, whatever it is.
  g = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return HashText(Fnv1a(std::string_view(reinterpret_cast<const char*>(&g), sizeof g)));
}
