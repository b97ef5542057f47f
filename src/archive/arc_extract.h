// Extraction of one member from an ARC or PAK archive: stored (1, 2), packed
// (3), squeezed (4), crunched (5-8) and squashed (9), checked against its
// CRC-16. PAK's crushed (10) and distilled (11) members count as unknown.
#pragma once

#include <string_view>

#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

// Walks the member headers from the start to the first member whose name
// equals `name` (without regard to case) and decodes it into `member`.
// Nothing is returned in `member.contents` unless the status is kOk.
ExtractStatus extract_arc_member(File& archive, std::string_view name, ExtractedMember& member);

}  // namespace kobrix
