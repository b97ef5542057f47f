// ZIP method 1 (shrunk): LZW with codes of 9 to 13 bits whose width the
// compressor raises explicitly (256, 1) and whose table it thins out by
// dropping leaf strings (256, 2).
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

// Decodes `data` into exactly `size` bytes appended to `out`; false when the
// data is damaged or ends before `size` bytes came out.
bool unshrink(std::string_view data, size_t size, std::string& out);

}  // namespace kobrix
