// The message of the DataFileError an action throws, for tests that compare whole texts.
#pragma once

#include <functional>
#include <string>

#include "common/data_file.h"

inline std::string DataErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DataFileError& e) {
    return e.what();
  }
  return "no error";
}
