// Extraction of one member from a ZIP archive: stored (0), shrunk (1),
// reduced (2-5), imploded (6) and deflated (8), checked against its CRC-32.
#pragma once

#include <string_view>

#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

// Finds the member whose name equals `name` (without regard to case) and
// decodes it into `member`. The central directory is searched first; an
// archive without one (or whose directory lacks the name) is walked by its
// local headers from the start. Nothing is returned in `member.contents`
// unless the status is kOk.
ExtractStatus extract_zip_member(File& archive, std::string_view name, ExtractedMember& member);

}  // namespace kobrix
