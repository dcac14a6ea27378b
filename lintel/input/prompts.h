// The two pause prompts. Both wait without a time limit (the line watch's idle limit still
// ends the door) and return the key typed: "" for Enter.
#pragma once

#include <string>

// " Press (ENTER) to Continue " and one key.
std::string PressEnter();
// The same with "or (E) to Exit", between the pages of a display file.
std::string PressEnterOrExit();
