// The CRC-16 of ARC and PAK members (polynomial 0xA001 taken from the lowest
// bit, starting at 0).
#pragma once

#include <cstdint>
#include <string_view>

namespace kobrix {

uint16_t crc16(std::string_view bytes);

}  // namespace kobrix
