// Small readers shared by the archive decoders: little-endian fields and a
// bit reader that takes bits from the lowest bit of each byte upwards.
#pragma once

#include <cstdint>
#include <string_view>

namespace kobrix {

inline uint16_t read_le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

inline uint32_t read_le32(std::string_view bytes, size_t at) {
  return read_le16(bytes, at) | static_cast<uint32_t>(read_le16(bytes, at + 2)) << 16;
}

class LsbBitReader {
 public:
  explicit LsbBitReader(std::string_view data) : data_(data) {}

  // Reads `n` bits (0 to 24), the first bit read being the lowest of the
  // value; false when the data ends first.
  bool read(int n, uint32_t& value) {
    while (count_ < n) {
      if (pos_ >= data_.size()) return false;
      buffer_ |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_++])) << count_;
      count_ += 8;
    }
    value = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  uint32_t buffer_ = 0;
  int count_ = 0;
};

}  // namespace kobrix
