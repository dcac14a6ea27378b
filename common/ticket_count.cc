#include "common/ticket_count.h"

#include <limits>

#include "common/text.h"

bool ParseTicketCount(std::string_view text, TicketCount& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The magnitude in units of 1/10000, built digit by digit; `limit` is the largest
  // magnitude the sign allows.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t whole = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    uint64_t d = static_cast<uint64_t>(text[i] - '0');
    if (whole > (limit / kTicketScale - d) / 10) return false;
    whole = whole * 10 + d;
  }
  uint64_t frac = 0;
  int places = 0;
  int beyond = 0;        // first digit past the fourth place: 0-9
  bool beyondRest = false;  // any non-zero digit after that one
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      int d = text[i] - '0';
      if (places < 4) {
        frac = frac * 10 + static_cast<uint64_t>(d);
        ++places;
      } else if (places == 4) {
        beyond = d;
        ++places;
      } else if (d != 0) {
        beyondRest = true;
      }
    }
  }
  if (digits == 0 || i != text.size()) return false;
  for (; places < 4; ++places) frac *= 10;
  uint64_t magnitude = whole * kTicketScale + frac;
  bool up = beyond > 5 || (beyond == 5 && (beyondRest || magnitude % 2 == 1));
  if (up) {
    if (magnitude == limit) return false;
    ++magnitude;
  }
  if (magnitude > limit) return false;
  out = negative ? static_cast<TicketCount>(0 - magnitude) : static_cast<TicketCount>(magnitude);
  return true;
}

TicketCount TicketCountOfValue(double v) { return RoundHalfEven(v * static_cast<double>(kTicketScale)); }

namespace {

uint64_t Magnitude(TicketCount c) { return c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c); }

// The written form of the magnitude: whole part (nothing when it is 0 and a fraction
// follows, as the written form has no leading zeros), then the point and the decimals
// without trailing zeros.
std::string MagnitudeText(uint64_t m) {
  uint64_t whole = m / kTicketScale;
  uint64_t frac = m % kTicketScale;
  if (frac == 0) return std::to_string(whole);
  std::string decimals = std::to_string(frac + kTicketScale).substr(1);  // four digits
  while (decimals.back() == '0') decimals.pop_back();
  return (whole == 0 ? std::string() : std::to_string(whole)) + "." + decimals;
}

}  // namespace

std::string TicketCountText(TicketCount c) { return (c < 0 ? "-" : "") + MagnitudeText(Magnitude(c)); }

std::string PrintedTicketCount(TicketCount c) { return (c < 0 ? "-" : " ") + MagnitudeText(Magnitude(c)) + " "; }
