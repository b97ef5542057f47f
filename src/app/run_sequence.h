// One run of the program from the first step to its exit code.
#pragma once

#include <string_view>

#include "core/run.h"

namespace kobrix {

// Runs kobrix with the configuration named by `command_tail` (the command
// line after the program name, as one text) and returns the exit code.
// The run holds an advisory lock on the configuration file from the moment
// it opens it to its end, restore included. While another run holds it, the
// run stops at once: "KOBRIX is already running with NAME! Nothing was
// changed." on the screen and the error stream, exit code 1, no file read
// further or written, no log line.
int run_kobrix(Platform platform, std::string_view command_tail);

}  // namespace kobrix
