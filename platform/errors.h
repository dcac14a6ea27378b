// The errors of the product: one base, ProgramError, whose what() is the whole story for
// the sysop; PlatformError, the one error type of platform/ (a failing system call on a
// file or device), and the round's files' DataFileError (common/data_file.h) derive from it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

struct ProgramError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PlatformError : ProgramError {
  PlatformError(int err_ = 0, std::string path_ = "", std::string message_ = "", int code_ = 0)
      : ProgramError(""), err(err_), path(std::move(path_)), message(std::move(message_)), code(code_) {}
  // The message as it stands (a caller may add to it before throwing it on).
  const char* what() const noexcept override { return message.c_str(); }

  int err = 0;          // errno of the failing call (0 when not from a system call)
  std::string path;     // the file or device concerned, may be empty
  std::string message;  // the whole story: what was tried, on what, and why it failed
  int code = 0;         // a toolkit error number when the failure has one of its own (68: device unavailable)
};
