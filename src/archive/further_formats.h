// The archive formats beyond ZIP, ARC and PAK, by name: LZH (and LHA), ARJ,
// RAR, ZOO and 7-Zip, with their member listing and extraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

// The format a name's extension (after its last ".", either case) names;
// nothing for any other name.
std::optional<ArchiveFormat> further_format_of(std::string_view path);

// The member names of an archive of a further format, in its order, up to
// the first header that cannot be read; empty for ZIP and ARC-style.
std::vector<std::string> list_further_members(File& archive, ArchiveFormat format);

}  // namespace kobrix
