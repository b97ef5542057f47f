// ARC method 4 (squeezed): Huffman coding over run-length packed bytes. The
// data starts with the count of tree nodes (16 bits) and the nodes, each two
// 16-bit children: a child >= 0 is a node index, a child < 0 is the leaf
// -(value + 1), value 256 ending the data. Bits are read from the lowest bit
// of each byte upwards; bit 0 takes the first child.
#pragma once

#include <string>
#include <string_view>

namespace kobrix {

// Decodes `data` and appends at most `limit` bytes to `out`; false when the
// tree is broken or the output would pass the limit.
bool unsqueeze(std::string_view data, size_t limit, std::string& out);

}  // namespace kobrix
