/*
 * Maps a ticket number to its code by a modular multiply and shift, and back by undoing the shift
 * and multiplying by the inverse of kStep.
 */
#include "league/ticket_code.h"

namespace {

constexpr int64_t kStep = 1000003;
constexpr int64_t kRoundShift = 7919;

// a * b mod m for a, b below m < 2^40 without a wider type (32-bit ARM has none).
int64_t MulMod(int64_t a, int64_t b, int64_t m) {
  int64_t r = 0;
  a %= m;
  while (b > 0) {
    // r + a and a * 2 stay below 2 * m, under 2^41, so neither overflows.
    if (b & 1) r = (r + a) % m;
    a = (a * 2) % m;
    b >>= 1;
  }
  return r;
}

// Extended Euclid: t * a stays congruent to r mod m, so t is the inverse once r is 1. For a = 3, m
// = 10, t ends at -3 and 7 is returned.
int64_t Inverse(int64_t a, int64_t m) {
  int64_t t = 0, nt = 1, r = m, nr = a;
  while (nr != 0) {
    int64_t q = r / nr;
    int64_t tmp = t - q * nt;
    t = nt;
    nt = tmp;
    tmp = r - q * nr;
    r = nr;
    nr = tmp;
  }
  return t < 0 ? t + m : t;
}

int64_t Shift(int64_t round) { return MulMod(round % kTicketCodeSpace, kRoundShift, kTicketCodeSpace); }

}  // namespace

// Number 1 of round 0 has index 1000003, quotient 33 and remainder 10003, giving AABI10003.
std::string LeagueTicketCode(int64_t round, int64_t number) {
  int64_t index = (MulMod(number, kStep, kTicketCodeSpace) + Shift(round)) % kTicketCodeSpace;
  int64_t letters = index / 30000;
  std::string code(4, 'A');
  for (int i = 3; i >= 0; --i) {
    code[i] = static_cast<char>('A' + letters % 25);
    letters /= 25;
  }
  return code + std::to_string(index % 30000);
}

std::optional<int64_t> LeagueTicketNumber(int64_t round, std::string_view code) {
  if (code.size() < 5 || code.size() > 9) return std::nullopt;
  int64_t letters = 0;
  for (int i = 0; i < 4; ++i) {
    if (code[i] < 'A' || code[i] > 'Y') return std::nullopt;
    letters = letters * 25 + (code[i] - 'A');
  }
  std::string_view digits = code.substr(4);
  // A leading zero would give one number two spellings.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int64_t tail = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    tail = tail * 10 + (c - '0');
  }
  if (tail >= 30000) return std::nullopt;
  int64_t index = letters * 30000 + tail;
  static const int64_t inverse = Inverse(kStep, kTicketCodeSpace);
  // The difference can be negative; adding the modulus first keeps the result of % at zero or
  // above.
  int64_t shifted = (index - Shift(round) + kTicketCodeSpace) % kTicketCodeSpace;
  int64_t number = MulMod(shifted, inverse, kTicketCodeSpace);
  if (number >= kMaxLeagueTickets) return std::nullopt;
  return number;
}
