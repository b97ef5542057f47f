#include "archive/zip_explode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "archive/archive_bits.h"

namespace kobrix {
namespace {

constexpr int kMaxCodeLength = 16;

// A Shannon-Fano tree as the implode method builds it: the longest codes get
// the smallest values, and within one length the higher symbol comes first.
// The codes of one length are consecutive, so a code is decoded bit by bit by
// testing the range of each length in turn.
class ShannonFanoTree {
 public:
  // Reads a tree of `symbols` entries from its run-length description: a
  // byte with the count of description bytes less one, then per byte the
  // run length less one (high nibble) and the code length less one (low).
  bool read(std::string_view data, size_t& pos, int symbols) {
    if (pos >= data.size()) return false;
    size_t bytes = static_cast<uint8_t>(data[pos++]) + size_t{1};
    if (data.size() - pos < bytes) return false;
    std::vector<int> lengths;
    for (size_t i = 0; i < bytes; ++i) {
      uint8_t b = static_cast<uint8_t>(data[pos++]);
      int count = (b >> 4) + 1;
      int length = (b & 0x0F) + 1;
      for (int k = 0; k < count; ++k) lengths.push_back(length);
    }
    if (static_cast<int>(lengths.size()) != symbols) return false;

    std::vector<int> order(symbols);
    for (int s = 0; s < symbols; ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lengths[a] < lengths[b]; });
    uint32_t code = 0;
    uint32_t increment = 0;
    int last_length = 0;
    for (int i = symbols - 1; i >= 0; --i) {
      code += increment;
      if (code > 0xFFFF) return false;
      int length = lengths[order[i]];
      if (length != last_length) {
        last_length = length;
        increment = 1u << (kMaxCodeLength - length);
      }
      uint32_t value = code >> (kMaxCodeLength - length);
      Range& range = ranges_[length];
      if (range.symbols.empty()) range.first = value;
      if (value != range.first + range.symbols.size()) return false;
      range.symbols.push_back(order[i]);
    }
    return true;
  }

  bool decode(LsbBitReader& bits, int& symbol) const {
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
      uint32_t bit;
      if (!bits.read(1, bit)) return false;
      code = code << 1 | bit;
      const Range& range = ranges_[length];
      if (code >= range.first && code - range.first < range.symbols.size()) {
        symbol = range.symbols[code - range.first];
        return true;
      }
    }
    return false;
  }

 private:
  struct Range {
    uint32_t first = 0;
    std::vector<int> symbols;
  };
  std::array<Range, kMaxCodeLength + 1> ranges_;
};

}  // namespace

bool explode(std::string_view data, bool large_window, bool literal_tree, size_t size,
             std::string& out) {
  size_t pos = 0;
  ShannonFanoTree literals, lengths, distances;
  if (literal_tree && !literals.read(data, pos, 256)) return false;
  if (!lengths.read(data, pos, 64) || !distances.read(data, pos, 64)) return false;

  LsbBitReader bits(data.substr(pos));
  const int low_distance_bits = large_window ? 7 : 6;
  const size_t minimum_match = literal_tree ? 3 : 2;
  const size_t start = out.size();
  while (out.size() - start < size) {
    uint32_t flag;
    if (!bits.read(1, flag)) return false;
    if (flag) {
      int literal;
      if (literal_tree) {
        if (!literals.decode(bits, literal)) return false;
      } else {
        uint32_t raw;
        if (!bits.read(8, raw)) return false;
        literal = static_cast<int>(raw);
      }
      out.push_back(static_cast<char>(literal));
      continue;
    }
    uint32_t low;
    int high, length_code;
    if (!bits.read(low_distance_bits, low) || !distances.decode(bits, high) ||
        !lengths.decode(bits, length_code)) {
      return false;
    }
    size_t length = static_cast<size_t>(length_code);
    if (length_code == 63) {
      uint32_t extra;
      if (!bits.read(8, extra)) return false;
      length += extra;
    }
    length += minimum_match;
    size_t distance = (static_cast<size_t>(high) << low_distance_bits | low) + 1;
    // A match may run past the end of the member; it is cut there. Bytes
    // before the start of the output read as zeros.
    size_t count = std::min(length, size - (out.size() - start));
    for (size_t i = 0; i < count; ++i) {
      size_t produced = out.size() - start;
      out.push_back(produced >= distance ? out[out.size() - distance] : '\0');
    }
  }
  return true;
}

}  // namespace kobrix
