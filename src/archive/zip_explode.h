// ZIP method 6 (imploded): a sliding window of 4 or 8 KiB whose literals,
// match lengths and distances are coded with Shannon-Fano trees stored in
// front of the data.
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

// Decodes `data` into exactly `size` bytes appended to `out`. `large_window`
// (general flag bit 1) selects the 8 KiB window, `literal_tree` (bit 2) the
// coded literals and a minimum match of 3. False when the data is damaged or
// ends early.
bool explode(std::string_view data, bool large_window, bool literal_tree, size_t size,
             std::string& out);

}  // namespace kobrix
