// players.dat: fixed 62-byte records, no header; record n (from 1) starts at byte
// (n - 1) * 62; the record count is the file length / 62 rounded down (a partial record
// at the end is not counted, and the next record written goes at the next whole-record
// position, over it).
//
//   offset size field         encoding
//   0      40   name          upper-case characters, blank-padded on the right, cut to 40
//   40     10   lastDate      date text (blank-padded / cut to 10)
//   50     8    ticketsHeld   signed 64-bit little-endian, the count times 10000
//   58     4    entriesToday  signed 32-bit little-endian
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ticket_count.h"
#include "platform/files.h"

constexpr const char* kPlayersFile = "players.dat";
constexpr int kPlayerRecordSize = 62;
constexpr int kPlayerNameSize = 40;

struct PlayerRecord {
  std::string name;      // as read: trailing blanks removed
  std::string lastDate;  // as read: the 10 bytes unchanged (callers trim)
  TicketCount ticketsHeld = 0;
  int32_t entriesToday = 0;

  bool operator==(const PlayerRecord&) const = default;
};

// The 62 bytes of a record: name and date padded with blanks or cut to their size.
std::string EncodePlayerRecord(const PlayerRecord& record);
// `bytes` must hold 62 bytes.
PlayerRecord DecodePlayerRecord(std::string_view bytes);

// Opens players.dat for record access: creates it empty when missing; returns the
// record count.
int64_t OpenPlayersFile(const std::string& file = kPlayersFile);
// The record count (0 when the file is missing; nothing is created).
int64_t PlayerRecordCount(const std::string& file = kPlayersFile);
// Record n, 1 <= n <= count; DataFileError (with the record number as line) otherwise.
PlayerRecord ReadPlayerRecord(int64_t n, const std::string& file = kPlayersFile);
// Writes record n, 1 <= n <= count + 1 (count + 1 appends); creates the file when missing.
void WritePlayerRecord(int64_t n, const PlayerRecord& record, const std::string& file = kPlayersFile);
// The same write as part of a change of several files (see FileChanges): the file with
// record n written is staged to replace it.
void StagePlayerRecord(FileChanges& changes, int64_t n, const PlayerRecord& record,
                       const std::string& file = kPlayersFile);
// The name as a record stores it and reads back: cut to 40, trailing blanks removed.
std::string StoredPlayerName(std::string_view name);

// The file a lookup read and its record count when it began.
struct PlayersSeen {
  FileIdentity file;  // size -1: there was no players.dat
  int64_t count = 0;
};

// The number of the first record from number `from` on whose name (less trailing blanks)
// equals the stored form of `name`, and that record in `found`; 0 when none does. The file
// is read as a stream with a buffer of fixed size, whatever its length; only the records
// there when the lookup began are read. `seen`, when given, gets the file and that count.
int64_t FindPlayerRecord(std::string_view name, PlayerRecord& found, const std::string& file = kPlayersFile,
                         int64_t from = 1, PlayersSeen* seen = nullptr);
