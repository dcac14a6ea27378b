// The standings page: its texts escaped and converted from CP437, nothing on it that
// loads or runs anything, and the page written with the round's changes (page, draw,
// reset) or not at all without standings.cfg.
#include "drawdesk/standings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "common/data_file.h"
#include "common/round_lock.h"
#include "common/standings_config.h"
#include "common/winners_file.h"
#include "drawdesk/commands.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/reset.h"
#include "drawdesk/standings_page.h"
#include "tests/temp_dir.h"

namespace {

// The first line is the round's size, which the page shows as left after a draw. Each prize takes
// three lines; the first spreads over two with leading blanks, so the page must join them as "A
// <b>modem</b> boxed" with a single space.
const std::string kConfig =
    "500\r\n10\r\ncolor.ans\r\nmono.asc\r\n12-31-2099\r\n3\r\n2\r\nA <b>modem</b>\r\n  boxed\r\n\r\nA pad\r\n\r\n\r\n"
    "A pen\r\n\r\n\r\n";

bool Has(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

// A board's folder in mid-round. Its counts agree: three lines in sold.dat and 497 left make the
// 500 of sysop.cfg, so a change to one needs the others changed too. Three different names with
// three different codes are just enough for a draw of three winners.
struct Door {
  TempDir dir{true};
  Door() {
    DeskStartSilent();
    std::filesystem::create_directory("web");
    WriteBytes("sysop.cfg", kConfig);
    WriteBytes("raffle.cfg", "door.sys\r\nThe <Hostile> & \"Board\"\r\nSY\r\nSOP\r\n");
    WriteBytes("tickleft.dat", "497\r\n");
    WriteBytes("sold.dat", "\"<script>alert(1)</script>\",\"AB<1\"\r\n\"J\x94RG\",\"CD2\"\r\n\"CY\",\"EF3\"\r\n");
    WriteBytes("winner.dat", "\"ZED\",\"ZZZZ1\"\r\n\"Y&N\",\"YYYY2\"\r\n\"XAVI\",\"XXXX3\"\r\n");
    WriteBytes("players.dat", "");
    WriteBytes("standings.cfg", "web/index.html\r\n");
  }
};

}  // namespace

// Each input byte is escaped once: the & of a typed "&lt;" becomes "&amp;", while the & that
// escaping puts in for < is not escaped again.
TEST(StandingsPage, TextsAreEscapedGlyphs) {
  struct {
    std::string cp437, html;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"A&B \"Q\" 'S'", "A&amp;B &quot;Q&quot; &#39;S&#39;"},
      {"J\x94RG \x84", "J\xC3\xB6RG \xC3\xA4"},     // CP437 o and a with diaeresis
      {"\x01\x7F", "\xE2\x98\xBA\xE2\x8C\x82"},      // the PC pictures of 1 and 127
      {"&lt;", "&amp;lt;"},                          // a reference typed as a name stays text
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.cp437), c.html) << c.cp437;
}

TEST(StandingsPage, LoadsAndRunsNothing) {
  Standings s{.boardName = "<script>x</script>",
              .league = "L<1>",
              .round = "R\"1",
              .totalTickets = WholeTickets(100),
              .ticketsSold = 3,
              .ticketsLeft = WholeTickets(97),
              .closes = "2027-01-31 18:00",
              .state = "open",
              .prizes = {"<img src=x onerror=alert(1)>"},
              .boards = {{.name = "<iframe src=//evil>", .ticketsSold = 2}, {.name = "B", .ticketsSold = 1, .thisBoard = true}},
              .winners = {{.name = "<style>*{}</style>", .code = "C<1", .board = "<a href=x>"}},
              .written = "01-01-2027 00:00:00",
              .countsAsOf = "As of <b>then</b>"};
  std::string page = StandingsPageHtml(s);
  // Every tag is one of the page's own, with none of the attributes that load or run.
  const std::set<std::string> kOwnTags = {"!DOCTYPE", "html", "head", "meta", "title", "style", "body", "main", "h1",
                                          "h2",       "p",    "dl",   "div",  "dt",    "dd",    "ol",   "li",   "span",
                                          "footer"};
  // Each < is taken as the start of a tag, so text left unescaped shows up as a tag name outside
  // the list, as "1" would from "L<1>".
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    size_t end = page.find('>', at);
    ASSERT_NE(end, std::string::npos);
    std::string tag = page.substr(at + 1, end - at - 1);
    // The name runs to the first space, less a leading slash: "/style" gives "style". Without a
    // space find returns npos, which even less one is past the end, so substr takes the rest.
    std::string name = tag.substr(tag[0] == '/' ? 1 : 0, tag.find(' ') - (tag[0] == '/' ? 1 : 0));
    EXPECT_TRUE(kOwnTags.count(name)) << tag;
    // The space in front ties a match to the start of an attribute: " on" catches onerror and its
    // kind but passes over content=.
    for (const char* never : {"src=", "href=", "on", "style="})
      EXPECT_EQ(tag.find(std::string(" ") + never), std::string::npos) << tag;
  }
  for (const char* never : {"url(", "@import"}) EXPECT_FALSE(Has(page, never)) << never;
  // A raw <style> from the winner's name would pass the tag list, since style is in it; the first
  // and last match being the same rules that out.
  EXPECT_EQ(page.find("<style"), page.rfind("<style")) << "one style element, the page's own";
  EXPECT_TRUE(Has(page, "content=\"default-src 'none'; style-src 'unsafe-inline'\""));
  EXPECT_TRUE(Has(page, "<meta charset=\"utf-8\">"));
  EXPECT_TRUE(Has(page, "League L&lt;1&gt;, round R&quot;1"));
  EXPECT_TRUE(Has(page, "<p class=\"asof\">As of &lt;b&gt;then&lt;/b&gt;</p>"));
  EXPECT_TRUE(Has(page, "<span class=\"winner\">&lt;style&gt;*{}&lt;/style&gt;</span> <span class=\"from\">of "
                        "&lt;a href=x&gt;</span> <span class=\"code\">ticket C&lt;1</span>"));
  // The most tickets first, the writing board marked.
  EXPECT_LT(page.find("&lt;iframe src=//evil&gt;"), page.find("<li class=\"here\"><span class=\"rank\">2.</span>"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
}

// One page file is followed through the command, the draw and the reset, and read again from disk
// after each. Each step starts from the files the one before left, so their order matters.
TEST(StandingsPage, WrittenWithTheRoundsChanges) {
  Door door;
  std::ostringstream out;
  WriteStandingsPageNow(out);
  EXPECT_EQ(out.str(), "page: web/index.html\n");
  std::string page = ReadBytes("web/index.html");
  EXPECT_TRUE(Has(page, "<title>The &lt;Hostile&gt; &amp; &quot;Board&quot; raffle standings</title>"));
  EXPECT_TRUE(Has(page, "<dt>Tickets sold</dt><dd>3</dd>"));
  EXPECT_TRUE(Has(page, "<dt>Tickets left</dt><dd>497</dd>"));
  EXPECT_TRUE(Has(page, "<dt>Locked from</dt><dd>12-31-2099</dd>"));
  EXPECT_TRUE(Has(page, "<dt>State</dt><dd>open</dd>"));
  EXPECT_TRUE(Has(page, "<span class=\"place\">1st</span>A &lt;b&gt;modem&lt;/b&gt; boxed</li>"));
  EXPECT_TRUE(Has(page, "<span class=\"winner\">Y&amp;N</span> <span class=\"code\">ticket YYYY2</span>"));
  EXPECT_FALSE(Has(page, "League"));

  // The draw's page shows what the draw left: nothing sold, the round full, its winners.
  std::ostringstream drawn, why;
  ASSERT_EQ(RunDeskCommand(DeskAction::kDraw, {.out = drawn, .err = why}), 0) << why.str();
  page = ReadBytes("web/index.html");
  EXPECT_TRUE(Has(page, "<dt>Tickets sold</dt><dd>0</dd>"));
  EXPECT_TRUE(Has(page, "<dt>Tickets left</dt><dd>500</dd>"));
  for (const TicketLine& w : ReadWinners()) EXPECT_TRUE(Has(page, "<span class=\"winner\">" + HtmlText(w.name) + "</span>"));
  // With three tickets for three places this name wins in whatever order they are drawn.
  EXPECT_TRUE(Has(page, "&lt;script&gt;alert(1)&lt;/script&gt;"));

  // The reset leaves no tickets to sell, so the state turns to sold out although nothing is sold,
  // and the last draw's winners go from the page with their heading.
  ResetRoundFiles();
  page = ReadBytes("web/index.html");
  EXPECT_TRUE(Has(page, "<dt>Tickets left</dt><dd>0</dd>"));
  EXPECT_TRUE(Has(page, "<dt>State</dt><dd>sold out</dd>"));
  EXPECT_FALSE(Has(page, "Winners of the last draw"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("web")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"index.html"}) << "no staged page left behind";
  EXPECT_FALSE(std::filesystem::exists("raffle.jnl"));
}

TEST(StandingsPage, OnlyWhereStandingsCfgNamesIt) {
  Door door;
  std::filesystem::remove("standings.cfg");
  std::ostringstream out;
  try {
    WriteStandingsPageNow(out);
    ADD_FAILURE() << "a page without standings.cfg";
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(), "standings.cfg: the file is missing: it names the standings page's path");
  }
  // For the reset a missing standings.cfg is no error: it goes through and writes no page, where
  // the command above refuses.
  ResetRoundFiles();
  EXPECT_FALSE(std::filesystem::exists("web/index.html"));

  WriteBytes("standings.cfg", "  \r\nweb/index.html\r\n");
  try {
    WriteStandingsPageNow(out);
    ADD_FAILURE() << "a blank path taken";
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(), "standings.cfg line 1: the standings page's path is missing");
  }
  // A page folder that is not there stops the reset whole, naming the page.
  WriteBytes("standings.cfg", "gone/index.html\r\n");
  // The reset above has changed this count, so it is put back; otherwise the last check could not
  // tell a stopped reset from a finished one.
  WriteBytes("tickleft.dat", "497\r\n");
  EXPECT_THROW(ResetRoundFiles(), DataFileError);
  EXPECT_EQ(ReadBytes("tickleft.dat"), "497\r\n");
}

TEST(StandingsPage, StagedPageOfAChangeCutShortIsRemoved) {
  Door door;
  // What a kill after the page was staged leaves: the journal's note of the staging.
  WriteBytes("raffle.jnl", "staging\n");
  // The staged copy lies beside the page, under the page's name with a leading dot and .new. The
  // lock is then taken and dropped with nothing done in between, so clearing up is the lock's own
  // work.
  WriteBytes("web/.index.html.new", "half a page");
  { RoundLockHeld held; }
  EXPECT_FALSE(std::filesystem::exists("web/.index.html.new"));
  EXPECT_FALSE(std::filesystem::exists("raffle.jnl"));
}

// A member's page: every board as the hub last reported it, this board's own as it sent them
// where that is more, and after the draw the result's count of each board.
TEST(StandingsPage, AMemberShowsTheHubsCountOfEveryBoard) {
  TempDir dir(true);
  LeagueConfig config;
  config.league = "cave";
  config.board = "m1";
  config.hubBoard = "hub";
  LinkState links;
  links.round = 3;
  links.sent = 9;
  LeagueState state;
  state.league = "cave";
  state.round = 3;
  state.total = 1000;
  // This is 12:00:00 UTC on 2027-01-02. The calls below pass the time themselves: 08:53:20 and
  // 09:10:00 before the close, 14:10:00 after it.
  state.close = 1798891200;
  state.salesOpen = true;
  state.leagueLeft = 995;
  auto rows = [](const Standings& s) {
    std::vector<std::pair<std::string, int64_t>> r;
    for (const StandingsBoard& b : s.boards) r.push_back({b.name + (b.thisBoard ? "*" : ""), b.ticketsSold});
    return r;
  };
  using Rows = std::vector<std::pair<std::string, int64_t>>;
  Standings before = LeagueStandings(config, state, links, 1798880000);
  EXPECT_EQ(rows(before), (Rows{{"m1*", 9}}));
  EXPECT_EQ(before.soldLabel, "Tickets sold on this board");
  EXPECT_EQ(before.countsAsOf, "The hub has not reported the other boards' counts yet.");

  // The report's 12 + 7 + 8 make its 27. This board has sent 9, more than the 7 reported, so its
  // row takes the 9 and the total is 12 + 9 + 8 = 29.
  state.standings = {.sold = 27, .leagueLeft = 973, .at = 1798880400, .boards = {{"hub", 12}, {"m1", 7}, {"m2", 8}}};
  Standings told = LeagueStandings(config, state, links, 1798881000);
  EXPECT_EQ(rows(told), (Rows{{"hub", 12}, {"m1*", 9}, {"m2", 8}}));
  EXPECT_EQ(told.ticketsSold, 29);
  EXPECT_EQ(told.soldLabel, "Tickets sold");
  // Taken from the report as it stands, 1000 - 27; the two tickets this board has beyond the
  // report are not taken off.
  EXPECT_EQ(told.ticketsLeft, WholeTickets(973));
  EXPECT_EQ(told.countsAsOf, "Other boards as of the hub's last report, 2027-01-02 09:00:00 UTC; this board's own as of "
                             "this page.");
  links.sent = 5;  // the hub counted more than this board's files say: the hub's count stands
  // The larger of 5 and 7 is kept. The rows stay in the report's order: m1 with 7 comes before m2
  // with 8.
  EXPECT_EQ(rows(LeagueStandings(config, state, links, 1798881000)), (Rows{{"hub", 12}, {"m1*", 7}, {"m2", 8}}));

  state.result = {.round = 3,
                  .winners = {{{"m2", "ANN", "AAAA1"}, {"hub", "BOB", "BBBB2"}, {"m1", "CY", "CCCC3"}}},
                  .counted = {{"hub", 12}, {"m1", 9}, {"m2", 11}}};
  Standings drawn = LeagueStandings(config, state, links, 1798899000);
  // The result now outranks both the report and what was sent: m1 shows the counted 9 though
  // links.sent is 5. The counts add up to 32, which leaves 1000 - 32 = 968.
  EXPECT_EQ(rows(drawn), (Rows{{"hub", 12}, {"m1*", 9}, {"m2", 11}}));
  EXPECT_EQ(drawn.ticketsSold, 32);
  EXPECT_EQ(drawn.ticketsLeft, WholeTickets(968));
  EXPECT_EQ(drawn.countsAsOf, "As the hub counted them for the draw.");
  EXPECT_EQ(drawn.winners.size(), 3u);
  std::string page = StandingsPageHtml(drawn);
  EXPECT_TRUE(Has(page, "<p class=\"asof\">As the hub counted them for the draw.</p>"));
}
