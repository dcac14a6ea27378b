/*
 * Builds the raffle log's text and hands appending and emptying to the data file helpers; the text
 * builders touch no file.
 */
#include "common/raffle_log.h"

#include "common/data_file.h"
#include "common/line_end_check.h"
#include "common/line_forms.h"
#include "common/text.h"

std::string LogRuleLine() { return PlainLine(std::string(63, '=')); }

std::string VisitLogEntry(std::string_view name, std::string_view date, std::string_view time, int64_t node) {
  return LogRuleLine() + PrintedLine({name, " enter the game on ", date, " at ", time, "."}) +
         PrintedLine({"Logon from NODE: ", PrintedNumber(node)});
}

// Both parameters are strings, so swapped arguments would still compile.
void AppendToLog(const std::string& lines, const std::string& file) { AppendLogLines(file, lines); }

void EmptyLog(const std::string& file) { EmptyDataFile(file); }
