// The one error type of platform/: a failing system call on a file or device.
#pragma once

#include <string>

struct PlatformError {
  int err = 0;          // errno of the failing call (0 when not from a system call)
  std::string path;     // the file or device concerned, may be empty
  std::string message;  // the whole story: what was tried, on what, and why it failed
  int code = 0;         // a toolkit error number when the failure has one of its own (68: device unavailable)
};
