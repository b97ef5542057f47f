// The member header of ARC and PAK archives (little-endian):
//   0  marker 26          1  method (0 ends the archive)
//   2  name, 13 bytes, ended by a zero byte
//   15 compressed size    19 date   21 time   23 CRC-16
//   25 original size, present unless the method is 1
// The member's compressed data follows the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kobrix {

inline constexpr uint8_t kArcMarker = 26;
inline constexpr size_t kArcShortHeaderSize = 25;  // method 1
inline constexpr size_t kArcHeaderSize = 29;
inline constexpr size_t kArcMethod = 1;
inline constexpr size_t kArcName = 2;
inline constexpr size_t kArcNameSize = 13;
inline constexpr size_t kArcPacked = 15;
inline constexpr size_t kArcCrc = 23;
inline constexpr size_t kArcSize = 25;
inline constexpr uint8_t kArcOldStored = 1;

// The bytes of the name field up to its zero byte (all 13 without one).
inline std::string arc_member_name(std::string_view header) {
  std::string_view field = header.substr(kArcName, kArcNameSize);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace kobrix
