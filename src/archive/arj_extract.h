// ARJ archives: the member headers listed, one member extracted: stored (0),
// the LZH methods 1 to 3 and the fast method 4, checked against its CRC-32.
// Garbled (password-protected) members and members split over volumes are
// not extracted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

// The member names in the archive's order (as stored, with any directory
// part), up to the first header that cannot be read or fails its CRC.
std::vector<std::string> list_arj_members(File& archive);

// Finds the first member whose name equals `name` (without regard to case)
// and decodes it into `member`. Nothing is returned in `member.contents`
// unless the status is kExtracted.
ExtractStatus extract_arj_member(File& archive, std::string_view name, ExtractedMember& member);

}  // namespace kobrix
