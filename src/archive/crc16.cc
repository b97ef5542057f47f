/*
 * Computes the CRC-16 from a 256-entry table built at compile time, one table lookup per input
 * byte.
 */
#include "archive/crc16.h"

#include <array>

namespace kobrix {
namespace {

constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    // Shifts the byte right once per bit. `>>` binds tighter than `^`, so 0xA001 is XORed with the
    // shifted value whenever the low bit was set.
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xA001 : crc >> 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = make_table();

}  // namespace

uint16_t crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (char c : bytes)
    crc = static_cast<uint16_t>(crc >> 8 ^ kTable[(crc ^ static_cast<uint8_t>(c)) & 0xFF]);
  return crc;
}

}  // namespace kobrix
