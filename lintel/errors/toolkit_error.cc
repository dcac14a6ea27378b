/*
 * Gives failures one common form: platform errors and errno values are mapped to numbers of one
 * table, and the number travels in a ToolkitError with a location and a story. TellFailuresAs
 * wraps a step to add the story on the way out, so the innermost wrapper that has one to give
 * wins. EndDoorProgram uses a separate exception type, which TellFailuresAs lets pass untouched.
 */
#include "lintel/errors/toolkit_error.h"

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace {

struct ErrorEntry {
  int number;
  const char* text;
};

constexpr ErrorEntry kErrors[] = {
    {1, "NEXT without FOR"},      {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},           {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},         {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},     {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},       {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},   {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},       {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},     {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},       {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"},   {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

std::string ErrorText(int number) {
  for (const ErrorEntry& e : kErrors)
    if (e.number == number) return e.text;
  // Gaps in the table end here too: 8 gives this text.
  return "Undefined error";
}

void RaiseError(int number, int location, const FailureStory& story) {
  throw ToolkitError{number, location, story};
}

void TellFailuresAs(const FailureStory& story, const std::function<void()>& step) {
  try {
    step();
  } catch (ToolkitError& e) {
    // A story holding only a file counts as untold and is replaced whole, its file included.
    if (e.story.what.empty() && e.story.reason.empty()) {
      FailureStory told = story;
      if (told.reason.empty()) told.reason = ErrorText(e.number);
      e.story = told;
    }
    // Rethrows the same object, caught by non-const reference, so the story set above travels on
    // with the original number and location.
    throw;
  } catch (const PlatformError& e) {
    FailureStory told = story;
    if (!e.path.empty()) told.file = e.path;
    // The system's text is used only when errno also decides the number: ENOENT with code 0 gives
    // strerror's text and 53, while an error with its own code keeps its message.
    told.reason = e.err != 0 && e.code == 0 ? std::strerror(e.err) : e.message;
    RaiseError(ErrorNumberOf(e), 0, told);
  }
}

int ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT: return 53;  // File not found
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 61;  // Disk Full
    case EACCES:
    case EPERM:
    case EROFS: return 70;  // Permission denied
    case EIO: return 57;  // Device I/O Error
    case ENOTDIR: return 76;  // Path not found
    case EEXIST: return 58;  // File Already Exists
    case ENAMETOOLONG:
    case EINVAL: return 64;  // Bad file name
    case ENXIO:
    case ENODEV:
    case EBUSY: return 68;  // Device unavailable
    case ENOMEM: return 7;  // Out of Memory
    default: return 75;  // Path/File access error
  }
}

void EndDoorProgram(int exitCode) { throw DoorProgramEnd{exitCode}; }

// A nonzero code wins even when err is set; with both zero the mapping's default gives 75.
int ErrorNumberOf(const PlatformError& e) { return e.code != 0 ? e.code : ErrorNumberForErrno(e.err); }

