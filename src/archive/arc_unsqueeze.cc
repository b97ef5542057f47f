/*
 * Walks the node table one bit per step from node 0. Each leaf byte goes through ArcOutput's run
 * expansion, and the walk restarts at node 0. It stops at the end leaf, when the bits run out, or
 * when the limit is hit.
 */
#include "archive/arc_unsqueeze.h"

#include <cstdint>
#include <vector>

#include "archive/arc_output.h"
#include "archive/archive_bits.h"

namespace kobrix {
namespace {
constexpr int kEndValue = 256;
constexpr size_t kMaxNodes = 256;
}  // namespace

bool unsqueeze(std::string_view data, size_t limit, std::string& out) {
  if (data.size() < 2) return false;
  size_t nodes = read_le16(data, 0);
  if (nodes > kMaxNodes || data.size() < 2 + 4 * nodes) return false;
  std::vector<int16_t> children(2 * nodes);
  for (size_t i = 0; i < 2 * nodes; ++i) {
    children[i] = static_cast<int16_t>(read_le16(data, 2 + 2 * i));
    // Keeps every child within -257 (the end leaf) to nodes - 1, so the lookups below stay in the
    // table.
    if (children[i] >= static_cast<int>(nodes) || children[i] < -(kEndValue + 1)) return false;
  }
  if (nodes == 0) return true;  // nothing but the end

  ArcOutput output(out, limit, true);
  LsbBitReader bits(data.substr(2 + 4 * nodes));
  int node = 0;
  uint32_t bit;
  // Data that ends without the end value ends the member too.
  while (bits.read(1, bit)) {
    int child = children[2 * node + bit];
    if (child >= 0) {
      node = child;
      continue;
    }
    int value = -(child + 1);
    if (value == kEndValue) return true;
    if (!output.put(static_cast<uint8_t>(value))) return false;
    node = 0;
  }
  return true;
}

}  // namespace kobrix
