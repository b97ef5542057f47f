// LZH (LHA), RAR (versions 4 and 5) and 7-Zip archives, listed and extracted
// through libarchive, which reads them from the archive File through
// callbacks: nothing is written anywhere, the member is decoded into memory.
// Each reader allows one format alone, so a file of another format is
// refused rather than guessed at.
//
// Bounds: a member larger than kMaxMemberSize is not extracted (whatever its
// header says, decoding stops there); in a 7-Zip or RAR archive, reaching a
// member may mean decoding the members before it in its solid block, which
// is refused beyond kMaxSkippedSize; a listing stops after kMaxListedMembers
// names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_member.h"
#include "platform/file_system.h"

namespace kobrix {

enum class LibraryFormat { kLzh, kRar, kSevenZip };

inline constexpr uint64_t kMaxSkippedSize = 64u << 20;

// The member names of the archive in its order (directories too, with their
// "/"), up to the first header that cannot be read; empty for a file that
// is no archive of that format.
std::vector<std::string> list_library_members(File& archive, LibraryFormat format);

// Finds the first member whose name equals `name` (without regard to case)
// and decodes it into `member`, checked by the format's own checksum.
// Nothing is returned in `member.contents` unless the status is kExtracted.
ExtractStatus extract_library_member(File& archive, LibraryFormat format, std::string_view name,
                                     ExtractedMember& member);

// The same, one format each, in the shape of the other extractors.
ExtractStatus extract_lzh_member(File& archive, std::string_view name, ExtractedMember& member);
ExtractStatus extract_rar_member(File& archive, std::string_view name, ExtractedMember& member);
ExtractStatus extract_7z_member(File& archive, std::string_view name, ExtractedMember& member);
std::vector<std::string> list_lzh_members(File& archive);
std::vector<std::string> list_rar_members(File& archive);
std::vector<std::string> list_7z_members(File& archive);

}  // namespace kobrix
