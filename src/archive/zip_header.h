// The local file header that stands in front of every member of a ZIP
// archive (little-endian): signature "PK\3\4", version, general flags,
// method, time, date, CRC-32, compressed size, original size, name length,
// extra field length, then the name and the extra field; the member's
// compressed data follows them.
#pragma once

#include <cstddef>

namespace kobrix {

inline constexpr size_t kZipLocalHeaderSize = 30;
inline constexpr size_t kZipLocalFlags = 6;
inline constexpr size_t kZipLocalMethod = 8;
inline constexpr size_t kZipLocalCrc = 14;
inline constexpr size_t kZipLocalPacked = 18;
inline constexpr size_t kZipLocalSize = 22;
inline constexpr size_t kZipLocalNameLength = 26;
inline constexpr size_t kZipLocalExtraLength = 28;

}  // namespace kobrix
