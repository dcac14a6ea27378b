#include "common/line_forms.h"

#include <gtest/gtest.h>

#include "common/data_file.h"

TEST(LineForms, WrittenPlainAndPrintedLinesByteExact) {
  EXPECT_EQ(WrittenLine({Quoted("JOHN DOE"), Quoted("ABCD123")}), "\"JOHN DOE\",\"ABCD123\"\r\n");
  EXPECT_EQ(WrittenLine({"250"}), "250\r\n");
  EXPECT_EQ(WrittenLine({Quoted(""), "-3"}), "\"\",-3\r\n");
  EXPECT_EQ(PlainLine("  a, \"b\" ,c"), "  a, \"b\" ,c\r\n");
  EXPECT_EQ(PlainLine(""), "\r\n");
  EXPECT_EQ(PrintedLine({"TICKETS LEFT: ", " 250 "}), "TICKETS LEFT:  250 \r\n");
}

TEST(LineForms, SingleTextIsPlainDecimalWithoutLeadingZero) {
  struct { float v; const char* text; } cases[] = {
      {3, "3"}, {0, "0"}, {-0.0f, "0"}, {2.5f, "2.5"}, {0.5f, ".5"}, {-0.25f, "-.25"},
      {0.1f, ".1"}, {-7, "-7"}, {1e10f, "10000000000"}, {1.25e-3f, ".00125"},
  };
  for (auto& c : cases) EXPECT_EQ(SingleText(c.v), c.text) << c.v;
}

TEST(LineForms, SingleTextReadsBackTheSameValue) {
  for (float v : {3.0f, 0.1f, 2.75f, -0.3f, 123456.78f, 1e-6f}) {
    LineReader r = ReaderOfText("x", WrittenLine({SingleText(v)}));
    EXPECT_EQ(ReadSingleField(r, "value"), v) << SingleText(v);
  }
}

// Each case: the file, then the reads in order ('t' text field, 'n' ticket count, 'l'
// whole line) with what each gives.
TEST(LineForms, FieldAndWholeLineReading) {
  struct Read { char kind; const char* value; };
  struct Case { const char* text; std::vector<Read> reads; };
  const Case cases[] = {
      // quoted text: blanks before it skipped, anything after the closing quote up to the comma skipped
      {"  \"Bob Smith\"  junk , 25\r\n", {{'t', "Bob Smith"}, {'n', "25"}}},
      // unquoted text runs to the comma and loses its trailing blanks, not its inner ones
      {"Mary  Ann   ,3\r\n", {{'t', "Mary  Ann"}, {'n', "3"}}},
      // a field list continues on the next line; empty lines are passed over
      {"\"A\"\r\n\r\n  \r\n\"B\"\r\n", {{'t', "A"}, {'t', "B"}}},
      // a comma right before the line end leaves an empty field there
      {"\"A\",\r\n\"B\"\r\n", {{'t', "A"}, {'t', ""}, {'t', "B"}}},
      // a number ends at a blank; the next field starts after the blanks
      {"25 30\r\n", {{'n', "25"}, {'n', "30"}}},
      {"5 ,\"X\"\r\n", {{'n', "5"}, {'t', "X"}}},
      // lone CR and lone LF end lines too; a last line without its end counts
      {"\"A\"\r\"B\"\n\"C\"", {{'t', "A"}, {'t', "B"}, {'t', "C"}}},
      // whole lines keep commas, quotes and leading blanks
      {"  a, \"b\" ,c\r\n\r\nnext\r\n", {{'l', "  a, \"b\" ,c"}, {'l', ""}, {'l', "next"}}},
      // whole-line reading after a field that ended at a comma takes the rest of that line
      {"5,rest, of it\r\nnext\r\n", {{'n', "5"}, {'l', "rest, of it"}, {'l', "next"}}},
      // after a field at the line end the next whole line is the following one
      {"250\r\n  x\r\n", {{'n', "250"}, {'l', "  x"}}},
  };
  for (const Case& c : cases) {
    LineReader r = ReaderOfText("f.dat", c.text);
    for (const Read& read : c.reads) {
      std::string got = read.kind == 't'   ? ReadTextField(r, "field")
                        : read.kind == 'n' ? TicketCountText(ReadTicketCountField(r, "number"))
                                           : ReadWholeLine(r, "line");
      EXPECT_EQ(got, read.value) << c.text;
    }
    EXPECT_TRUE(NoMoreFields(r)) << c.text;
  }
}

TEST(LineForms, ErrorsNameFileLineAndProblem) {
  struct Case { const char* text; char kind; int skip; const char* message; };
  const Case cases[] = {
      {"\"A\",\"B\"\r\n\"BOB\r\n", 't', 2, "f.dat line 2: field without its closing quote"},
      {"12x\r\n", 'n', 0, "f.dat line 1: number \"12x\" is not a number"},
      {"\r\n \r\n-\r\n", 'n', 0, "f.dat line 3: number \"-\" is not a number"},
      {"1,\r\n", 'n', 1, "f.dat line 1: number \"\" is not a number"},
      {"1.5.2\r\n", 's', 0, "f.dat line 1: number \"1.5.2\" is not a number"},
      {"\"A\"\r\n", 't', 1, "f.dat line 2: field is missing"},
      {"", 'l', 0, "f.dat line 1: line is missing"},
      {"", 'n', 0, "f.dat line 1: number is missing"},
  };
  for (const Case& c : cases) {
    LineReader r = ReaderOfText("f.dat", c.text);
    for (int i = 0; i < c.skip; ++i) ReadTextField(r, "field");
    try {
      if (c.kind == 't') ReadTextField(r, "field");
      if (c.kind == 'n') ReadTicketCountField(r, "number");
      if (c.kind == 's') ReadSingleField(r, "number");
      if (c.kind == 'l') ReadWholeLine(r, "line");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const DataFileError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.file, "f.dat");
    }
  }
}

TEST(LineForms, NoMoreFieldsSeesOnlyBlanksAndEmptyLines) {
  LineReader r = ReaderOfText("f", "\"A\"  \r\n   \r\n\r\n");
  EXPECT_FALSE(NoMoreFields(r));
  ReadTextField(r, "a");
  EXPECT_TRUE(NoMoreFields(r));
  LineReader empty = ReaderOfText("f", "");
  EXPECT_TRUE(NoMoreFields(empty));
}
