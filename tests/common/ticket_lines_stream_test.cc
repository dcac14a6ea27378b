#include "common/ticket_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "tests/data_errors.h"
#include "tests/temp_dir.h"

TEST(TicketStream, LinesAcrossThePiecesReadAsFieldReadingReadsThem) {
  // More than two pieces of the stream's buffer, every kind of line end and line form, so
  // that lines and CR LF pairs fall across the pieces' edges at every offset of a line.
  const char* forms[] = {"\"NAME %d\",\"ABCD%d\"\r\n", "\"N%d\",\"CODE%d\"\n", "  \"X, %d\" ,\"Q%d\"\r",
                         "PLAIN %d  ,P%d\r\n"};
  std::string text;
  for (int i = 0; text.size() < (5u << 20) / 2; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, forms[i % 4], i, i * 7);
    text += line;
  }
  TempDir dir;
  WriteBytes(dir / "sold.dat", text);
  std::vector<TicketLine> want = ParseTicketLines("sold.dat", text);
  TicketStream stream;
  OpenTicketStream(stream, dir / "sold.dat");
  TicketView t;
  size_t n = 0;
  for (; NextTicket(stream, t); ++n) {
    ASSERT_LT(n, want.size());
    ASSERT_EQ(t.name, want[n].name) << n;
    ASSERT_EQ(t.code, want[n].code) << n;
  }
  EXPECT_EQ(n, want.size());
  EXPECT_EQ(CountTickets(dir / "sold.dat"), static_cast<int64_t>(want.size()));
}

TEST(TicketStream, ReadsOnlyTheLengthAsked) {
  TempDir dir;
  std::string two = "\"A\",\"B1\"\r\n\"C\",\"D2\"\r\n";
  WriteBytes(dir / "sold.dat", two + "\"E\",\"F3\"\r\n");
  TicketStream stream;
  OpenTicketStream(stream, dir / "sold.dat", static_cast<int64_t>(two.size()));
  TicketView t;
  int count = 0;
  while (NextTicket(stream, t)) ++count;
  EXPECT_EQ(count, 2);
  // A file shorter than what is asked has changed under the reader.
  OpenTicketStream(stream, dir / "sold.dat", 1000);
  EXPECT_EQ(DataErrorOf([&] { while (NextTicket(stream, t)) {} }),
            dir / "sold.dat: the file became shorter while it was read");
}

TEST(TicketStream, TheLastLineNeedsNoLineEnd) {
  // The last line is still in the buffer when the file ends, after the lines before it
  // were taken from the buffer's front.
  TempDir dir;
  const std::string lines[] = {"\"A\",\"B1\"\r\n\"LAST\",\"END1\"", "\"A\",\"B1\"\r\"C\",\"D2\"\n  LAST , END1 "};
  for (const std::string& text : lines) {
    WriteBytes(dir / "sold.dat", text);
    std::vector<TicketLine> want = ParseTicketLines("sold.dat", text);
    ASSERT_EQ(want.back(), (TicketLine{"LAST", "END1"})) << text;
    TicketStream stream;
    OpenTicketStream(stream, dir / "sold.dat");
    TicketView t;
    std::vector<TicketLine> got;
    while (NextTicket(stream, t)) got.push_back({std::string(t.name), std::string(t.code)});
    EXPECT_EQ(got, want) << text;
  }
}

TEST(WrittenLines, TakesOnlyWholeLinesInTheWrittenForm) {
  const std::string longName(150, 'N');  // a line over more than two 64-byte windows
  struct Case {
    std::string text;
    int64_t most;
    int64_t lines;      // taken by the quick check
    size_t taken;       // bytes
    size_t lastStart;   // of the last line taken
  } cases[] = {
      {"\"A\",\"B\"\r\n\"C\",\"D\"\n", 9, 2, 17, 9},
      {"\"A\",\"B\"\r\"C\",\"D\"\r\n", 9, 2, 17, 8},            // a lone CR ends a line
      {"\"A\",\"B\"\r", 9, 0, 0, 0},                         // whether a LF follows is not known
      {"\"A\",\"B\"\r\n\"C\",\"D\"\r", 9, 1, 9, 0},
      {"\"A\",\"B\"", 9, 0, 0, 0},                           // no line end yet
      {"\"\",\"\"\n", 9, 1, 6, 0},                           // empty texts, as the stream takes them
      {"\"A, B\",\"C\"\r\n", 9, 1, 12, 0},                   // a comma within the quotes
      {"\"A\",\"B\"\r\n\"A\"\"B\",\"C\"\r\n", 9, 1, 9, 0},   // a quote within a text
      {"\"A\",\"B\",\"C\"\r\n", 9, 0, 0, 0},                 // a third field
      {"\"A\",\"B\" \r\n", 9, 0, 0, 0},                      // a blank after the code
      {" \"A\",\"B\"\r\n", 9, 0, 0, 0},                      // a blank before the name
      {"\"A\" ,\"B\"\r\n", 9, 0, 0, 0},
      {"A,B\r\n", 9, 0, 0, 0},                               // plain fields
      {"\"A\",\"B\"\r\n\r\n\"C\",\"D\"\r\n", 9, 1, 9, 0},    // an empty line
      {"\"A\r\",\"B\"\r\n", 9, 0, 0, 0},                     // a line end within a text
      {"\"A\",\"B\n\"\r\n", 9, 0, 0, 0},
      {"\"A\",\"B\"\r\n\"C\",\"D\"\r\n\"E\",\"F\"\r\n", 2, 2, 18, 9},
      {"\"" + longName + "\",\"B\"\r\n\"C\",\"" + longName + "\"\n", 9, 2, 315, 158},
  };
  for (const Case& c : cases) {
    int64_t lines = -1;
    size_t lastStart = 0;
    const size_t taken = CountWrittenLines(c.text.data(), c.text.size(), c.most, lines, lastStart);
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(taken, c.taken) << c.text;
    if (c.lines > 0) {
      EXPECT_EQ(lastStart, c.lastStart) << c.text;
    }
  }
}

TEST(WrittenLines, LongRunsStopExactlyAtTheFirstLineOutOfTheForm) {
  // Runs of good lines long enough to be taken many 64 bytes at a time, with a line out of
  // the form after them falling at every offset of those 64 bytes.
  const std::string longName(150, 'N');
  const std::string good[] = {"\"CALLER 0120406\",\"YAMG18428\"\r\n", "\"N\",\"C\"\n", "\"L\",\"E\"\r", "\"\",\"\"\r\n",
                              "\",\",\"B\"\r\n", "\"A, B\",\"C\"\r\n", "\"" + longName + "\",\"X\"\n", "\"Q\",\",\"\r\n"};
  struct Bad {
    std::string text;
    int64_t lines;  // of it taken before the line out of the form
    size_t taken;
  } bad[] = {
      {"\"A\",\"B\",\"C\"\r\n", 0, 0}, {"\"A\",\"B\" \r\n", 0, 0},    {" \"A\",\"B\"\r\n", 0, 0},
      {"\"A\" ,\"B\"\r\n", 0, 0},      {"A,B\r\n", 0, 0},             {"\r\n", 0, 0},
      {"\"A\r\",\"B\"\r\n", 0, 0},     {"\"A\",\"B\n\"\r\n", 0, 0},  {"\"A\"\"B\",\"C\"\r\n", 0, 0},
      {"\"AB\"\r\n", 0, 0},            {"\"A\",\",\",\"B\"\r\n", 0, 0}, {"\"A\",\"B\"\r\r\n", 1, 8},
      {"\"A\",\"B\"\n\n", 1, 8},       {"\"A\",\"B\"\r\n\n", 1, 9},  {"\"A\",\"\r\n", 0, 0},
      {"\"\r\n", 0, 0},                {"\"A\"\r\n\"B\",\"C\"\r\n", 0, 0}, {"\"A\",\"B\"x\r\n", 0, 0},
  };
  std::string tail;
  for (int k = 0; tail.size() < 400; ++k) tail += good[k % 8];
  for (const Bad& b : bad) {
    std::string front;
    size_t lastStart = 0;
    for (int64_t i = 0; i < 90; ++i) {
      const std::string text = front + b.text + tail;
      int64_t lines = -1;
      size_t last = 0;
      const size_t taken = CountWrittenLines(text.data(), text.size(), INT64_MAX, lines, last);
      EXPECT_EQ(lines, i + b.lines) << i << " " << b.text;
      EXPECT_EQ(taken, front.size() + b.taken) << i << " " << b.text;
      if (lines > 0) {
        EXPECT_EQ(last, b.lines > 0 ? front.size() : lastStart) << i << " " << b.text;
      }
      lastStart = front.size();
      front += good[i * 5 % 8];
    }
  }
  // Stopped by `most` anywhere in a run, and at a run's last line without its line end.
  std::string run;
  std::vector<size_t> ends;
  for (int k = 0; k < 200; ++k) ends.push_back((run += good[k % 8]).size());
  for (int64_t most = 0; most <= 200; ++most) {
    int64_t lines = -1;
    size_t last = 0;
    const size_t taken = CountWrittenLines(run.data(), run.size() - (most == 200), most, lines, last);
    const int64_t want = most == 200 ? 199 : most;
    EXPECT_EQ(lines, want) << most;
    EXPECT_EQ(taken, want > 0 ? ends[want - 1] : 0) << most;
    if (want > 1) {
      EXPECT_EQ(last, ends[want - 2]) << most;
    }
  }
}

TEST(WrittenLines, SkippingAndTakingInTurnReadsAsTheStreamAlone) {
  // Pieces' edges at every offset of a line; skips of every length up to a few lines.
  const char* forms[] = {"\"NAME %d\",\"ABCD%d\"\r\n", "\"N%d\",\"CODE%d\"\n", "  \"X, %d\" ,\"Q%d\"\r",
                         "\"L%d\",\"E%d\"\r", "PLAIN %d  ,P%d\r\n"};
  std::string text;
  for (int i = 0; text.size() < (3u << 20) / 2; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, forms[i * 7 % 11 % 5], i, i * 7);
    text += line;
  }
  TempDir dir;
  WriteBytes(dir / "sold.dat", text + "\"BAD\",\"LINE\",\"\"\r\n");
  TicketStream alone, both;
  OpenTicketStream(alone, dir / "sold.dat");
  OpenTicketStream(both, dir / "sold.dat");
  TicketView t;
  int64_t turn = 0;
  for (;;) {
    const int64_t skipped = SkipWrittenTickets(both, turn++ % 5);
    for (int64_t k = 0; k < skipped; ++k) ASSERT_TRUE(NextTicket(alone, t));
    ASSERT_EQ(both.line, alone.line);
    if (skipped > 0) {
      ASSERT_EQ(both.lineStart, alone.lineStart) << alone.line;
    }
    bool more = false;
    const std::string error = DataErrorOf([&] { more = NextTicket(both, t); });
    EXPECT_EQ(error, DataErrorOf([&] { NextTicket(alone, t); }));
    if (error != "no error") break;
    ASSERT_TRUE(more);
    ASSERT_EQ(both.lineStart, alone.lineStart);
  }
  EXPECT_EQ(DataErrorOf([&] { CountTickets(dir / "sold.dat"); }),
            dir / "sold.dat line " + std::to_string(alone.line) + ": more than a name and a ticket code");
}
