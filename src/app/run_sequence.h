// One run of the program from the first step to its exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"

namespace kobrix {

// Runs kobrix with the configuration named by `command_tail` (the command
// line after the program name, as one text) and returns the exit code.
// The run holds an advisory lock on the configuration file from the moment
// it opens it to its end, restore included. While another run holds it, the
// run stops at once: "KOBRIX is already running with NAME! Nothing was
// changed." on the screen and the error stream, exit code 1, no file read
// further or written, no log line.
// `allow_empty` names the directories (DOS paths) that the empty-area guard
// lets go empty (--allow-empty).
int run_kobrix(Platform platform, std::string_view command_tail,
               const std::vector<std::string>& allow_empty = {});

}  // namespace kobrix
