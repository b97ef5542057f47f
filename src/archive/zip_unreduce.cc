/*
 * Undoes ZIP reduction in two stages. Each byte is read through the follower set of the byte
 * decoded before it. The resulting bytes drive a small state machine in which byte 144 starts
 * either an escaped 144 or a length-distance copy from output already written.
 */
#include "archive/zip_unreduce.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "archive/archive_bits.h"

namespace kobrix {
namespace {

constexpr uint8_t kRepeatMark = 144;

// Bits of an index into a follower set of n bytes (at least 1).
int index_bits(size_t n) {
  // For n = 1 this gives 1 bit and for n = 5 it gives 3 bits, the smallest width whose range
  // covers n.
  int bits = 1;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

}  // namespace

bool unreduce(std::string_view data, int factor, size_t size, std::string& out) {
  if (factor < 1 || factor > 4) return false;
  LsbBitReader bits(data);
  std::array<std::vector<uint8_t>, 256> followers;
  // Sets are stored from byte 255 down to byte 0; each is a 6-bit count of up to 63 followers,
  // then the followers at 8 bits each.
  for (int j = 255; j >= 0; --j) {
    uint32_t n;
    if (!bits.read(6, n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t c;
      if (!bits.read(8, c)) return false;
      followers[j].push_back(static_cast<uint8_t>(c));
    }
  }

  // The low 8 - factor bits of the byte after 144 hold the length: factor 1 gives mask 0x7F,
  // factor 4 gives 0x0F, and a length equal to the mask takes one more byte.
  const uint32_t length_mask = 0xFFu >> factor;
  // Positions and distances count from `start`, so bytes already in `out` before this call are
  // never copied.
  const size_t start = out.size();
  uint8_t last = 0;
  int state = 0;
  uint32_t length = 0;
  uint32_t v = 0;
  while (out.size() - start < size) {
    uint32_t c;
    const std::vector<uint8_t>& set = followers[last];
    // A byte with no followers is always coded as a plain 8-bit value; otherwise one flag bit
    // chooses a plain byte or an index into the set.
    if (set.empty()) {
      if (!bits.read(8, c)) return false;
    } else {
      uint32_t literal;
      if (!bits.read(1, literal)) return false;
      if (literal) {
        if (!bits.read(8, c)) return false;
      } else {
        uint32_t index;
        if (!bits.read(index_bits(set.size()), index)) return false;
        if (index >= set.size()) return false;
        c = set[index];
      }
    }
    // The follower context moves on with every decoded byte, including 144 and the length and
    // distance bytes.
    last = static_cast<uint8_t>(c);

    switch (state) {
      case 0:
        if (c == kRepeatMark) {
          state = 1;
        } else {
          out.push_back(static_cast<char>(c));
        }
        break;
      case 1:
        // 144 followed by 0 stands for a literal 144.
        if (c == 0) {
          out.push_back(static_cast<char>(kRepeatMark));
          state = 0;
        } else {
          v = c;
          length = v & length_mask;
          state = length == length_mask ? 2 : 3;
        }
        break;
      case 2:
        length += c;
        state = 3;
        break;
      default: {
        // The high factor bits of the length byte give the top of the distance: with factor 2, v =
        // 0xC5 and c = 0x10 give length 5, distance (3 << 8 | 0x10) + 1 = 785 and a copy of 5 + 3
        // = 8 bytes.
        size_t distance = ((v >> (8 - factor)) << 8 | c) + 1;
        // The copy is cut off at `size`, so a run reaching past the end cannot overshoot.
        size_t count = std::min<size_t>(length + 3, size - (out.size() - start));
        for (size_t i = 0; i < count; ++i) {
          size_t produced = out.size() - start;
          // Bytes before the start of the output read as zeros.
          char b = produced >= distance ? out[out.size() - distance] : '\0';
          out.push_back(b);
        }
        state = 0;
        break;
      }
    }
  }
  return true;
}

}  // namespace kobrix
