/*
 * Stores callers as fixed-size records and finds them by position or by name. Encoding and
 * decoding are the two halves of one layout, and the other functions turn a record number into a
 * byte offset around them. A record is changed either in place or by staging a whole new copy of
 * the file, and both ways pass the same check of the record number. The count is taken afresh from
 * the file's size, as no state is kept between calls.
 */
#include "common/players_file.h"

#include "common/data_file.h"
#include "common/text.h"
#include "platform/files.h"

namespace {

// DecodePlayerRecord cuts by these offsets, while EncodePlayerRecord only joins the fields in
// order, so a changed size or order must be made in both.
constexpr int kDateOffset = 40;
constexpr int kDateSize = 10;
constexpr int kHeldOffset = 50;
constexpr int kEntriesOffset = 58;

std::string Field(std::string_view text, size_t size) {
  std::string out(text.substr(0, size));
  out.resize(size, ' ');
  return out;
}

// Lowest byte first, whatever the machine's own order: 258 in 4 bytes becomes 02 01 00 00.
void PutLittleEndian(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down, shifting as it goes. Without the unsigned char cast, a byte of
// 0x80 or more could be sign-extended and spoil the bits above it.
uint64_t GetLittleEndian(std::string_view bytes, int at, int size) {
  uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A negative size stands for a missing file and counts as no records; 130 bytes give 130 / 62 = 2.
int64_t CountOfSize(int64_t size) { return size < 0 ? 0 : size / kPlayerRecordSize; }

int64_t SizeOf(const std::string& file) {
  return OnDataFile(file, [&] { return FileSize(file); });
}

}  // namespace

std::string EncodePlayerRecord(const PlayerRecord& record) {
  std::string out = Field(record.name, kPlayerNameSize) + Field(record.lastDate, kDateSize);
  PutLittleEndian(out, static_cast<uint64_t>(record.ticketsHeld), 8);
  PutLittleEndian(out, static_cast<uint32_t>(record.entriesToday), 4);
  return out;
}

PlayerRecord DecodePlayerRecord(std::string_view bytes) {
  PlayerRecord r;
  r.name = TrimRight(bytes.substr(0, kPlayerNameSize));
  r.lastDate = std::string(bytes.substr(kDateOffset, kDateSize));
  r.ticketsHeld = static_cast<TicketCount>(GetLittleEndian(bytes, kHeldOffset, 8));
  // An entry count of -1 is stored as four FF bytes and read as 4294967295; the two casts bring it
  // back to -1.
  r.entriesToday = static_cast<int32_t>(static_cast<uint32_t>(GetLittleEndian(bytes, kEntriesOffset, 4)));
  return r;
}

// EmptyDataFile would cut an existing file to nothing, so it runs only when the size says there is
// none.
int64_t OpenPlayersFile(const std::string& file) {
  int64_t size = SizeOf(file);
  if (size < 0) EmptyDataFile(file);
  return CountOfSize(size);
}

int64_t PlayerRecordCount(const std::string& file) { return CountOfSize(SizeOf(file)); }

PlayerRecord ReadPlayerRecord(int64_t n, const std::string& file) {
  int64_t count = PlayerRecordCount(file);
  if (n < 1 || n > count)
    throw DataFileError(file, 0, "record " + std::to_string(n) + " does not exist (the file holds " +
                                     std::to_string(count) + " records)");
  std::string bytes = OnDataFile(file, [&] { return ReadAt(file, (n - 1) * kPlayerRecordSize, kPlayerRecordSize); });
  // The size was looked up before this read, so a file shortened in between ends up here.
  if (bytes.size() != kPlayerRecordSize) throw DataFileError(file, 0, "record " + std::to_string(n) + " is cut short");
  return DecodePlayerRecord(bytes);
}

namespace {

// One past the count is the append position, so no gap can arise: with 3 records, 1 to 4 are
// accepted.
void CheckWritable(int64_t n, int64_t count, const std::string& file) {
  if (n < 1 || n > count + 1)
    throw DataFileError(file, 0, "record " + std::to_string(n) + " cannot be written (the file holds " +
                                     std::to_string(count) + " records)");
}

}  // namespace

void WritePlayerRecord(int64_t n, const PlayerRecord& record, const std::string& file) {
  CheckWritable(n, PlayerRecordCount(file), file);
  OnDataFile(file, [&] { WriteAt(file, (n - 1) * kPlayerRecordSize, EncodePlayerRecord(record)); });
}

void StagePlayerRecord(FileChanges& changes, int64_t n, const PlayerRecord& record, const std::string& file) {
  std::string bytes = SizeOf(file) < 0 ? "" : ReadDataFile(file);
  CheckWritable(n, CountOfSize(static_cast<int64_t>(bytes.size())), file);
  size_t at = static_cast<size_t>((n - 1) * kPlayerRecordSize);
  // With 70 bytes and n = 2, the record starts at 62 and the text grows to 124, so the 8 stray
  // bytes are overwritten. A record inside the file needs no growth, and what follows it is kept.
  if (bytes.size() < at + kPlayerRecordSize) bytes.resize(at + kPlayerRecordSize);
  bytes.replace(at, kPlayerRecordSize, EncodePlayerRecord(record));
  StageReplaceDataFile(changes, file, bytes);
}

std::string StoredPlayerName(std::string_view name) { return TrimRight(name.substr(0, kPlayerNameSize)); }

int64_t FindPlayerRecord(std::string_view name, PlayerRecord& found, const std::string& file, int64_t from,
                         PlayersSeen* seen) {
  const std::string wanted = StoredPlayerName(name);
  if (from < 1) from = 1;
  return OnDataFile(file, [&]() -> int64_t {
    ReadStream stream;
    bool there = OpenReadStream(file, stream, (from - 1) * kPlayerRecordSize);
    // Filled before the early return, so the caller also learns that there was no file.
    if (seen != nullptr) *seen = {stream.identity, there ? CountOfSize(stream.identity.size) : 0};
    if (!there) return 0;
    const int64_t count = CountOfSize(stream.identity.size);
    // Whole records at a time; what a read ends in the middle of a record waits for the next.
    static constexpr size_t kBufferRecords = 1024;
    char buffer[kBufferRecords * kPlayerRecordSize];
    size_t held = 0;
    for (int64_t n = from; n <= count;) {
      size_t got = ReadStreamPiece(stream, buffer + held, sizeof buffer - held);
      if (got == 0) break;
      held += got;
      size_t at = 0;
      for (; held - at >= kPlayerRecordSize && n <= count; at += kPlayerRecordSize, ++n) {
        std::string_view record(buffer + at, kPlayerRecordSize);
        std::string_view stored = record.substr(0, kPlayerNameSize);
        while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
        if (stored == wanted) {
          found = DecodePlayerRecord(record);
          return n;
        }
      }
      // Moves the unfinished record to the front, where the next read completes it. Fewer than 62
      // bytes remain whenever the loop goes on, so the buffer has room for more.
      std::copy(buffer + at, buffer + held, buffer);
      held -= at;
    }
    // Also reached when the stream ends before the expected count.
    return 0;
  });
}
