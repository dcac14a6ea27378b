#include "common/ticket_lines.h"

#include <gtest/gtest.h>

#include <string>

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
