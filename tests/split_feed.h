// A stream fed to a stateful codec in pieces: whole and cut once at every point, then byte
// by byte. The codec's state must carry whatever a cut splits, so every way gives the same.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What `feed(state, piece, out)` appends for each way of cutting `input`, each with the way
// it was cut ("split at N", "byte by byte"); every way starts from a fresh State.
template <typename State, typename Feed>
std::vector<std::pair<std::string, std::string>> EverySplit(std::string_view input, Feed feed,
                                                            State fresh = State{}) {
  std::vector<std::pair<std::string, std::string>> ways;
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    State state = fresh;
    std::string out;
    feed(state, input.substr(0, cut), out);
    feed(state, input.substr(cut), out);
    ways.emplace_back("split at " + std::to_string(cut), std::move(out));
  }
  State state = fresh;
  std::string out;
  for (size_t at = 0; at < input.size(); ++at) feed(state, input.substr(at, 1), out);
  ways.emplace_back("byte by byte", std::move(out));
  return ways;
}
