// League ticket codes: every league ticket number of a round (0 up to the round's total)
// has one code of the door's own form (four letters A-Y and a number below 30000, as
// sold.dat holds codes), and no two numbers of a round share one, so codes are unique
// across the league and a code in a board's sold.dat tells its ticket number.
//
// The code of number n in round r is the code at index (n * 1000003 + r * 7919) mod
// 25^4 * 30000: the index's quotient by 30000 as four base-25 digits (A = 0, most
// significant first), then its remainder in decimal. 1000003 shares no factor with the
// modulus, so the map is one to one; the round's shift gives each round other codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int64_t kTicketCodeSpace = int64_t{25 * 25 * 25 * 25} * 30000;
// The most tickets a league round can hold (well inside the code space).
constexpr int64_t kMaxLeagueTickets = 100'000'000;

// The code of ticket `number` (0 <= number < kTicketCodeSpace) of round `round`.
std::string LeagueTicketCode(int64_t round, int64_t number);
// The number whose code in round `round` is `code`; nullopt when `code` is not of the
// door's code form (or its number is kMaxLeagueTickets or more).
std::optional<int64_t> LeagueTicketNumber(int64_t round, std::string_view code);
