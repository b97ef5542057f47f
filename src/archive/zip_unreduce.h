// ZIP methods 2 to 5 (reduced with factor 1 to 4): bytes coded through
// follower sets, then expanded by the repeat sequences that byte 144 starts.
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

// Decodes `data` (reduced with `factor`, 1 to 4) into exactly `size` bytes
// appended to `out`; false when the data is damaged or ends early.
bool unreduce(std::string_view data, int factor, size_t size, std::string& out);

}  // namespace kobrix
