/*
 * Derives a link's password from one board's secret key and the other's public key, storing
 * nothing. Both keys are converted for a Diffie-Hellman exchange, the result keys a hash over
 * purpose and league, and the digest is spelled in a 32-letter alphabet. Changing any of these
 * steps changes the password, so both boards must run the same derivation.
 */
#include "drawdesk/mailer_password.h"

#include <sodium.h>

namespace {

constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr const char* kPurpose = "raffle league binkd session password";

}  // namespace

std::string LinkPassword(const std::string& league, const std::string& secretKey, const std::string& publicKey) {
  // Keys of the wrong length also give an empty password, which MailerLinesProblem reports as
  // missing.
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return "";
  unsigned char ourX[crypto_scalarmult_SCALARBYTES], theirX[crypto_scalarmult_BYTES], shared[crypto_scalarmult_BYTES];
  if (crypto_sign_ed25519_sk_to_curve25519(ourX, reinterpret_cast<const unsigned char*>(secretKey.data())) != 0 ||
      crypto_sign_ed25519_pk_to_curve25519(theirX, reinterpret_cast<const unsigned char*>(publicKey.data())) != 0 ||
      crypto_scalarmult(shared, ourX, theirX) != 0) {
    sodium_memzero(ourX, sizeof ourX);
    return "";
  }
  sodium_memzero(ourX, sizeof ourX);
  // The shared secret is the same from both ends; the purpose and the league keep this
  // password apart from any other use of the same keys.
  std::string context = std::string(kPurpose) + '\0' + league;
  unsigned char digest[15];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(context.data()), context.size(),
                     shared, sizeof shared);
  sodium_memzero(shared, sizeof shared);
  std::string password;
  // Five bytes are 40 bits, or eight letters of five bits, so 15 bytes give 24 letters with no
  // padding.
  for (size_t i = 0; i < sizeof digest; i += 5) {
    uint64_t bits = 0;
    for (size_t j = 0; j < 5; ++j) bits = (bits << 8) | digest[i + j];
    // The highest five bits come first: a group starting with byte 0x08 has 00001 on top and
    // starts with "b".
    for (int k = 7; k >= 0; --k) password += kAlphabet[(bits >> (5 * k)) & 31];
  }
  sodium_memzero(digest, sizeof digest);
  return password;
}
