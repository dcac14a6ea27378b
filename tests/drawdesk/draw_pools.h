// What the draw's tests share: tickets as (name, code) pairs, sold.dat as the door writes
// them, the sampler's pool of them, the valid triples found by enumeration, small pools of
// random shapes and a chi-square bound.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/drawdesk/sampler.h"
#include "platform/random.h"

using Tickets = std::vector<std::pair<std::string, std::string>>;  // name, code

inline std::string SoldText(const Tickets& tickets) {
  std::string text;
  for (auto& [n, c] : tickets) text += "\"" + n + "\",\"" + c + "\"\r\n";
  return text;
}

// The in-memory sampler's pool of the tickets.
inline DrawVerdict SamplerPool(const Tickets& tickets, DrawPool& pool) {
  std::vector<std::string_view> names, codes;
  for (auto& [n, c] : tickets) {
    names.push_back(n);
    codes.push_back(c);
  }
  InternedTexts n = InternTexts(names), c = InternTexts(codes);
  return PrepareDraw(n.ids, n.distinct, c.ids, c.distinct, pool);
}

inline bool Valid(const Tickets& t, size_t i, size_t j, size_t k) {
  return t[i].first != t[j].first && t[i].first != t[k].first && t[j].first != t[k].first &&
         t[i].second != t[j].second && t[i].second != t[k].second && t[j].second != t[k].second;
}

// Every ordered triple of records the repeat-until-different draw can end with; each is
// equally likely under that draw.
inline std::vector<std::tuple<size_t, size_t, size_t>> ValidTriples(const Tickets& t) {
  std::vector<std::tuple<size_t, size_t, size_t>> out;
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = 0; j < t.size(); ++j)
      for (size_t k = 0; k < t.size(); ++k)
        if (Valid(t, i, j, k)) out.emplace_back(i, j, k);
  return out;
}

// A small pool from the process's random source: 3 + below `moreTickets` tickets of 2 +
// below `moreNames` one-letter callers, with codes "C0".. of 2 + below `moreCodes` kinds.
inline Tickets RandomSmallPool(uint64_t moreTickets, uint64_t moreNames, uint64_t moreCodes) {
  const size_t size = 3 + RandomBelow(moreTickets);
  const uint64_t names = 2 + RandomBelow(moreNames), codes = 2 + RandomBelow(moreCodes);
  Tickets t;
  for (size_t r = 0; r < size; ++r)
    t.emplace_back(std::string(1, char('A' + RandomBelow(names))), "C" + std::to_string(RandomBelow(codes)));
  return t;
}

// One caller holding most tickets, codes repeated across callers and within one caller.
inline const Tickets kLopsided = {
    {"ANN", "AAAA1"}, {"ANN", "AAAA2"}, {"ANN", "AAAA3"}, {"ANN", "AAAA4"}, {"ANN", "AAAA5"},
    {"ANN", "AAAA6"}, {"ANN", "AAAA6"}, {"ANN", "BBBB1"}, {"BOB", "BBBB1"}, {"BOB", "AAAA1"},
    {"CY", "CCCC1"},  {"DEE", "BBBB1"}, {"DEE", "DDDD9"}, {"ED, JR", "CCCC1"},
};

// Upper 0.1% point of the chi-square distribution (Wilson-Hilferty).
inline double ChiSquareCritical(double df) {
  const double z = 3.090232;
  double a = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

// The chi-square statistic of counts that should all be `expected`.
inline double ChiSquare(const std::vector<int>& observed, double expected) {
  double chi = 0;
  for (int o : observed) chi += (o - expected) * (o - expected) / expected;
  return chi;
}
