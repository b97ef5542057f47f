#include "archive/lzh_decode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kobrix {
namespace {

constexpr int kThreshold = 3;                                 // the shortest match
constexpr int kMaxMatch = 256;                                // the longest match
constexpr int kCharCodes = 255 + kMaxMatch + 2 - kThreshold;  // 510 literal/length codes
constexpr int kCharBits = 9;      // width of the literal/length code count
constexpr int kLengthCodes = 19;  // codes of the code-length table
constexpr int kLengthBits = 5;    // width of its count
constexpr int kMaxCodeLength = 16;

// Bits from the highest bit of each byte down; reading past the end gives
// zero bits and marks the reader as overrun.
class MsbBits {
 public:
  explicit MsbBits(std::string_view data) : data_(data) {}
  int bit() {
    size_t byte = position_ >> 3;
    int value = 0;
    if (byte < data_.size()) {
      value = (static_cast<uint8_t>(data_[byte]) >> (7 - (position_ & 7))) & 1;
    } else {
      overrun_ = true;
    }
    ++position_;
    return value;
  }
  uint32_t bits(int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value << 1 | static_cast<uint32_t>(bit());
    return value;
  }
  bool overrun() const { return overrun_; }

 private:
  std::string_view data_;
  size_t position_ = 0;
  bool overrun_ = false;
};

// A prefix code given by its code lengths, codes assigned in order of length
// and, within a length, of symbol (as the encoders assign them); or a single
// symbol sent in no bits at all.
class PrefixCode {
 public:
  // False when the lengths describe no prefix code (too many short codes).
  bool build(const uint8_t* lengths, int n) {
    single_ = -1;
    counts_.fill(0);
    symbols_.clear();
    for (int i = 0; i < n; ++i) ++counts_[lengths[i]];
    counts_[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      left = (left << 1) - counts_[len];
      if (left < 0) return false;
    }
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      for (int i = 0; i < n; ++i) {
        if (lengths[i] == len) symbols_.push_back(static_cast<uint16_t>(i));
      }
    }
    return true;
  }
  void single(int symbol) {
    single_ = symbol;
    symbols_.clear();
  }
  // The next symbol; -1 for a code that no symbol has.
  int decode(MsbBits& in) const {
    if (single_ >= 0) return single_;
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      code |= in.bit();
      int count = counts_[len];
      if (code - first < count) return symbols_[static_cast<size_t>(index + code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<int, kMaxCodeLength + 1> counts_{};
  std::vector<uint16_t> symbols_;
  int single_ = -1;
};

class LzhDecoder {
 public:
  LzhDecoder(std::string_view data, LzhCoding coding) : in_(data), coding_(coding) {}

  bool run(size_t size, std::string& out) {
    out.clear();
    out.reserve(size);
    uint32_t remaining = 0;
    while (out.size() < size) {
      if (remaining == 0) {
        remaining = in_.bits(16);
        if (remaining == 0) remaining = 1u << 16;
        if (!read_lengths(lengths_code_, kLengthCodes, kLengthBits, 3) || !read_char_lengths() ||
            !read_lengths(positions_, coding_.position_codes, coding_.position_bits, -1)) {
          return false;
        }
      }
      --remaining;
      int c = chars_.decode(in_);
      if (c < 0 || in_.overrun()) return false;
      if (c < 256) {
        out += static_cast<char>(c);
        continue;
      }
      size_t length = static_cast<size_t>(c - (256 - kThreshold));
      int p = positions_.decode(in_);
      if (p < 0) return false;
      size_t distance = p <= 1 ? static_cast<size_t>(p) : (size_t{1} << (p - 1)) + in_.bits(p - 1);
      if (in_.overrun() || distance >= out.size()) return false;
      size_t from = out.size() - distance - 1;
      for (size_t k = 0; k < length && out.size() < size; ++k) out += out[from + k];
    }
    return true;
  }

 private:
  // A table of code lengths: a count in `count_bits` bits, then each length
  // in 3 bits, 7 and up as 7 followed by one 1 bit per further step and a
  // 0; after the `special`-th length, a 2-bit count of zero lengths.
  bool read_lengths(PrefixCode& code, int n, int count_bits, int special) {
    int count = static_cast<int>(in_.bits(count_bits));
    if (count == 0) {
      int symbol = static_cast<int>(in_.bits(count_bits));
      if (symbol >= n) return false;
      code.single(symbol);
      return !in_.overrun();
    }
    if (count > n) return false;
    std::array<uint8_t, 32> lengths{};
    int i = 0;
    while (i < count) {
      int length = static_cast<int>(in_.bits(3));
      if (length == 7) {
        while (in_.bit() == 1) {
          if (++length > kMaxCodeLength || in_.overrun()) return false;
        }
      }
      lengths[static_cast<size_t>(i++)] = static_cast<uint8_t>(length);
      if (i == special) {
        int zeros = static_cast<int>(in_.bits(2));
        if (i + zeros > count) return false;
        i += zeros;  // those lengths stay 0
      }
    }
    return !in_.overrun() && code.build(lengths.data(), n);
  }

  // The literal/length code's lengths, themselves coded with the
  // code-length table: 0 is one zero length, 1 is 3 to 18 of them, 2 is 20
  // to 531 of them, c above 2 the length c - 2.
  bool read_char_lengths() {
    int count = static_cast<int>(in_.bits(kCharBits));
    if (count == 0) {
      int symbol = static_cast<int>(in_.bits(kCharBits));
      if (symbol >= kCharCodes) return false;
      chars_.single(symbol);
      return !in_.overrun();
    }
    if (count > kCharCodes) return false;
    std::array<uint8_t, kCharCodes> lengths{};
    int i = 0;
    while (i < count) {
      int c = lengths_code_.decode(in_);
      if (c < 0 || in_.overrun()) return false;
      if (c <= 2) {
        int zeros = c == 0   ? 1
                    : c == 1 ? static_cast<int>(in_.bits(4)) + 3
                             : static_cast<int>(in_.bits(kCharBits)) + 20;
        if (i + zeros > count) return false;
        i += zeros;
      } else {
        lengths[static_cast<size_t>(i++)] = static_cast<uint8_t>(c - 2);
      }
    }
    return !in_.overrun() && chars_.build(lengths.data(), kCharCodes);
  }

  MsbBits in_;
  LzhCoding coding_;
  PrefixCode lengths_code_, chars_, positions_;
};

// A count of `from` to `to` - 1 one bits, each adding the next power of two
// from 2^`from` on, and then (when any bit is left) that many bits more.
uint32_t unary_prefixed(MsbBits& in, int from, int to) {
  uint32_t plus = 0, power = 1u << from;
  int width = from;
  for (; width < to; ++width) {
    if (in.bit() == 0) break;
    plus += power;
    power <<= 1;
  }
  return (width != 0 ? in.bits(width) : 0) + plus;
}

}  // namespace

bool lzh_decode(std::string_view data, LzhCoding coding, size_t size, std::string& out) {
  LzhDecoder decoder(data, coding);
  if (!decoder.run(size, out)) {
    out.clear();
    return false;
  }
  return true;
}

bool arj_fast_decode(std::string_view data, size_t size, std::string& out) {
  MsbBits in(data);
  out.clear();
  out.reserve(size);
  while (out.size() < size) {
    uint32_t c = unary_prefixed(in, 0, 7);
    if (c == 0) {
      out += static_cast<char>(in.bits(8));
    } else {
      size_t length = c - 1 + kThreshold;
      size_t distance = unary_prefixed(in, 9, 13);
      if (in.overrun() || distance >= out.size()) {
        out.clear();
        return false;
      }
      size_t from = out.size() - distance - 1;
      for (size_t k = 0; k < length && out.size() < size; ++k) out += out[from + k];
    }
    if (in.overrun()) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace kobrix
