// ZOO archives: the directory entries listed (deleted ones skipped), one
// member extracted: stored (0), LZW (1) or lh5 (2), checked against its
// CRC-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

// The member names in the order of the archive's chain of entries: the long
// name when the entry has one, else the short one, after the entry's
// directory and a "/" when it has one; up to the first entry that cannot be
// read or points back.
std::vector<std::string> list_zoo_members(File& archive);

// Finds the first member whose name equals `name` (without regard to case)
// and decodes it into `member`. Nothing is returned in `member.contents`
// unless the status is kExtracted.
ExtractStatus extract_zoo_member(File& archive, std::string_view name, ExtractedMember& member);

// ZOO's LZW coding (codes of 9 to 13 bits, lowest bit first, 256 clears the
// table, 257 ends the data), decoded into exactly `size` bytes.
bool zoo_lzw_decode(std::string_view data, size_t size, std::string& out);

}  // namespace kobrix
