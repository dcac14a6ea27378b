// The board's key pair (Ed25519, libsodium) and the hashes of the league (BLAKE2b-256).
// The secret key lives in one file of mode 0600 and is never printed or logged; only the
// public key is shown (as 64 hex digits) for the other boards' league.cfg.
//
// The key file: "raffle board key 1", LF, the 64-byte secret key (libsodium's form: the
// 32-byte seed then the public key) as 128 lower-case hex digits, LF.
#pragma once

#include <string>
#include <string_view>

constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;
constexpr size_t kHashSize = 32;

struct BoardKey {
  std::string secret;     // 64 bytes
  std::string publicKey;  // 32 bytes
};

// A new key pair written to `file` (created with mode 0600; an existing file is never
// replaced: DataFileError). Returns the public key.
std::string MakeBoardKey(const std::string& file);
// The key of `file`; DataFileError when missing, malformed, or readable by others than
// its owner (a secret key must not be).
BoardKey ReadBoardKey(const std::string& file);

// The key pair of a 32-byte seed (tests and fuzzing: the same seed, the same key).
BoardKey BoardKeyOfSeed(std::string_view seed);

std::string Sign(const BoardKey& key, std::string_view message);
bool SignatureChecks(std::string_view publicKey, std::string_view message, std::string_view signature);

// BLAKE2b-256 of the bytes.
std::string HashOf(std::string_view bytes);
// A hash keyed with the board's secret seed: the same key and message give the same
// value, which nobody without the key can foresee.
std::string KeyedHash(const BoardKey& key, std::string_view message);
// `n` bytes from the system's secure random source.
std::string RandomBytes(size_t n);
