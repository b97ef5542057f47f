// The keywords the configuration reader knows, as the manual lists them.
#pragma once

#include <string>
#include <vector>

namespace kobrix {

// Every keyword of the reader's table, in the order a line is tested against
// them, without the blank that "FMSALPHA " and "FMSEXTRA " are matched with.
// Defined beside the table in config.cc, so the two cannot drift apart.
std::vector<std::string> configuration_keywords();

}  // namespace kobrix
