/*
 * Makes, stores and uses a board's Ed25519 key pair through libsodium, and offers hashes and
 * random bytes from the same library. MakeBoardKey writes the secret key to a new file and returns
 * the public one; ReadBoardKey loads that file and derives the public key again. The resulting
 * BoardKey goes to Sign and KeyedHash, while SignatureChecks needs only the raw public key. Keys,
 * signatures and hashes travel as raw bytes in strings; hex is used only in the key file. Each
 * public function starts libsodium before using it.
 */
#include "league/board_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "common/data_file.h"
#include "common/text.h"
#include "league/league_text.h"

namespace {

constexpr const char* kFirstLine = "raffle board key 1";

void Init() {
  // The static makes the call happen once, even with several threads. sodium_init gives 0 at the
  // first start, 1 when already started and -1 on failure.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot start");
}

// Reads errno, so it must be called before anything else can change it. The last argument tells
// the caller that the file does not exist.
[[noreturn]] void SystemFail(const std::string& file, const char* what) {
  throw DataFileError(file, 0, std::string(what) + ": " + std::strerror(errno), errno == ENOENT);
}

}  // namespace

std::string MakeBoardKey(const std::string& file) {
  Init();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  // Two lines: the fixed heading that ReadBoardKey demands, then the 64 secret bytes as 128 hex
  // digits. The public key is not stored, since it can be derived.
  std::string text = std::string(kFirstLine) + "\n" +
                     HexOf(std::string_view(reinterpret_cast<const char*>(sk), sizeof sk)) + "\n";
  sodium_memzero(sk, sizeof sk);
  // O_EXCL: a board's key is made once; a second keygen must not destroy the one the
  // league knows.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // An existing file gets its own message; other failures report the system's reason.
    if (errno == EEXIST) throw DataFileError(file, 0, "a key is there already (it is never replaced)");
    SystemFail(file, "cannot be created");
  }
  // A partial write counts as a failure, and fsync runs only after a complete one.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close and unlink may overwrite errno, so it is put aside here and restored for the error
  // message.
  int saved = errno;
  ::close(fd);
  // Wiped before the result is tested, so the hex copy is cleared on failure too.
  sodium_memzero(text.data(), text.size());
  if (!ok) {
    ::unlink(file.c_str());
    errno = saved;
    SystemFail(file, "cannot be written");
  }
  return std::string(reinterpret_cast<const char*>(pk), sizeof pk);
}

BoardKey ReadBoardKey(const std::string& file) {
  Init();
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) SystemFail(file, "cannot be read");
  // The mask 077 covers all rights of group and others: 0600 passes, 0640 is refused.
  if ((st.st_mode & 077) != 0)
    throw DataFileError(file, 0, "the secret key is readable by others (chmod 600 it)");
  std::vector<std::string> lines = SplitLines(ReadDataFile(file));
  if (lines.size() != 2 || lines[0] != kFirstLine) throw DataFileError(file, 0, "is not a board key file");
  std::optional<std::string> sk = BytesOfHex(lines[1], crypto_sign_SECRETKEYBYTES);
  if (!sk) throw DataFileError(file, 2, "the key is not 128 lower-case hex digits");
  BoardKey key;
  key.secret = *sk;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  // The public key comes from the secret one, so the pair always belongs together.
  crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(key.secret.data()));
  key.publicKey.assign(reinterpret_cast<const char*>(pk), sizeof pk);
  return key;
}

BoardKey BoardKeyOfSeed(std::string_view seed) {
  Init();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // The seed is brought to exactly 32 bytes, cut when longer and filled with zero bytes when
  // shorter, because libsodium reads that many from the pointer. The same seed always gives the
  // same pair.
  std::string s(seed.substr(0, crypto_sign_SEEDBYTES));
  s.resize(crypto_sign_SEEDBYTES, '\0');
  crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(s.data()));
  return BoardKey{std::string(reinterpret_cast<const char*>(sk), sizeof sk),
                  std::string(reinterpret_cast<const char*>(pk), sizeof pk)};
}

// The secret must be the full 64 bytes, as libsodium gets only a pointer to it. The signature
// comes back apart from the message.
std::string Sign(const BoardKey& key, std::string_view message) {
  Init();
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(key.secret.data()));
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

bool SignatureChecks(std::string_view publicKey, std::string_view message, std::string_view signature) {
  Init();
  // libsodium reads fixed lengths from both pointers, so other sizes are turned away first and
  // count as a failed check, not as an error.
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::string HashOf(std::string_view bytes) {
  Init();
  unsigned char h[kHashSize];
  // BLAKE2b without a key, so anyone with the same bytes gets the same hash; KeyedHash needs the
  // board's secret.
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
  return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

std::string KeyedHash(const BoardKey& key, std::string_view message) {
  Init();
  unsigned char h[kHashSize];
  // The seed half of the secret key: 32 bytes, a key BLAKE2b takes as it is.
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                     reinterpret_cast<const unsigned char*>(key.secret.data()), 32);
  return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

std::string RandomBytes(size_t n) {
  Init();
  // The string gets its full length first, since randombytes_buf fills existing memory.
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}
