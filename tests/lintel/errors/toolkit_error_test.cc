/*
 * Checks the two lookups behind an error report: the text for an error number, and the error
 * number for an errno value.
 */
#include "lintel/errors/toolkit_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Numbers with no text share one answer, whether they lie between known ones, like 8 and 12, or
// outside them, like 0, -1 and 100.
TEST(ErrorText, TableAndUndefined) {
  struct {
    int number;
    const char* text;
  } cases[] = {{1, "NEXT without FOR"},        {5, "Illegal Function Call"}, {30, "WEND without WHILE"},
               {52, "Bad File Number"},        {53, "File not found"},       {57, "Device I/O Error"},
               {62, "Input Past End"},         {68, "Device unavailable"},   {75, "Path/File access error"},
               {76, "Path not found"},         {8, "Undefined error"},       {12, "Undefined error"},
               {100, "Undefined error"},       {0, "Undefined error"},       {-1, "Undefined error"}};
  for (auto& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
}

// Several errno values share a number, so the errno cannot be recovered from it: ENOSPC, EFBIG and
// EDQUOT all give 61. An errno of 0 gives 75.
TEST(ToolkitError, ErrnoMap) {
  struct {
    int err;
    int number;
  } cases[] = {{ENOENT, 53}, {ENOSPC, 61},       {EFBIG, 61},  {EDQUOT, 61}, {EACCES, 70}, {EPERM, 70},
               {EROFS, 70},  {EIO, 57},          {ENOTDIR, 76}, {EEXIST, 58}, {ENAMETOOLONG, 64},
               {EINVAL, 64}, {ENXIO, 68},        {ENODEV, 68}, {EBUSY, 68},  {ENOMEM, 7},  {EISDIR, 75},
               {EMFILE, 75}, {0, 75}};
  for (auto& c : cases) EXPECT_EQ(ErrorNumberForErrno(c.err), c.number) << c.err;
}

}  // namespace
