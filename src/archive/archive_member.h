// What the archive extractors share: the outcome of extracting one member,
// the size limits, and reading a stretch of an archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kobrix {

enum class ExtractStatus {
  kExtracted,
  kNotFound,       // no member of that name
  kTooLarge,       // the member is larger than kMaxMemberSize
  kEncrypted,      // the member is encrypted
  kUnknownMethod,  // a compression method this program does not decode
  kDamaged,        // the headers or the compressed data are broken or cut short
  kBadCrc,         // the data decodes, but not to what its CRC says
  kReadError,      // the archive could not be read
};

// Members larger than this are never extracted.
inline constexpr uint32_t kMaxMemberSize = 1u << 20;
// Compressed data larger than this is not read, whatever the member's size.
inline constexpr uint32_t kMaxPackedSize = 4u << 20;
// A listing or a search stops after this many members.
inline constexpr size_t kMaxListedMembers = 10000;

struct ExtractedMember {
  std::string name;      // as stored in the archive
  std::string contents;  // the decoded bytes; empty unless the status is kOk
};

// Reads exactly `n` bytes at `offset` into `out`: kOk, kDamaged when the file
// ends first, kReadError when the read fails.
ExtractStatus read_exact(File& file, uint64_t offset, size_t n, std::string& out);

// Member names compare without regard to the case of ASCII letters.
bool same_member_name(std::string_view a, std::string_view b);

}  // namespace kobrix
