/*
 * Checks how the command line is read for a help or version request, and the texts that answer
 * one. A request counts only as the sole argument and in exact lower case; with anything beside it
 * the result is kNone.
 */
#include "raffle/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"

namespace {

InfoRequest RequestOf(std::vector<std::string> words) {
  // The program name takes the first place, so one word makes a count of 2. The other pointers
  // lead into words, which outlives the call.
  std::vector<char*> argv = {const_cast<char*>("raffle")};
  for (std::string& w : words) argv.push_back(w.data());
  return InfoRequestOf(static_cast<int>(argv.size()), argv.data());
}

TEST(RaffleUsage, OnlyTheWordAloneAsksForHelpOrTheVersion) {
  struct {
    std::vector<std::string> words;
    InfoRequest request;
  } cases[] = {
      {{"--help"}, InfoRequest::kHelp},         {{"-h"}, InfoRequest::kHelp},
      {{"--version"}, InfoRequest::kVersion},   {{}, InfoRequest::kNone},
      {{"--HELP"}, InfoRequest::kNone},         {{"-H"}, InfoRequest::kNone},
      {{"--Version"}, InfoRequest::kNone},      {{"-help"}, InfoRequest::kNone},
      {{"--help", "/FD"}, InfoRequest::kNone},  {{"raffle.cfg", "--help"}, InfoRequest::kNone},
      {{" --help"}, InfoRequest::kNone},        {{"-x.cfg"}, InfoRequest::kNone},
      {{"--version", "x"}, InfoRequest::kNone}, {{"LOCAL"}, InfoRequest::kNone},
  };
  for (auto& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += "[" + w + "]";
    EXPECT_EQ(RequestOf(c.words), c.request) << shown;
  }
}

TEST(RaffleUsage, VersionLineAndUsageWidth) {
  EXPECT_EQ(VersionText(), std::string("raffle (Brindle Raffle) ") + kReleaseVersion + "\n");
  std::string usage = UsageText();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  size_t start = 0;
  // Needs the text to end in a newline: a failed find would give npos, and npos + 1 wraps to 0,
  // starting the walk again.
  while (start < usage.size()) {
    size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);  // fits a console line
    start = end + 1;
  }
}

}  // namespace
