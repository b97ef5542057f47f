// One run of the program from the first step to its exit code.
#pragma once

#include <string_view>

#include "run/run.h"

namespace kobrix {

// Runs kobrix with the configuration named by `command_tail` (the command
// line after the program name, as one text) and returns the exit code.
int run_kobrix(Platform platform, std::string_view command_tail);

}  // namespace kobrix
