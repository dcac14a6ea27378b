// Which boot of the machine this is: the kernel's id of it, new at every start of the
// system, so that a program can tell whether the machine was started again (after a
// power cut, say) since a file was written.
#pragma once

#include <string>

// The kernel's boot id (36 characters), read once; "" when it cannot be read.
const std::string& BootId();
