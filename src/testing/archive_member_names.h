// The member names an archive listing yields for an archive given as bytes:
// the listing of an archive file, run over memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_listing.h"
#include "testing/memory_file.h"

namespace kobrix {

// The names a listing with `pattern` yields for an archive given as bytes.
inline std::vector<std::string> list_archive_members(std::string_view bytes, ArchiveFormat format,
                                                     std::string_view pattern) {
  std::vector<std::string> names;
  ArchiveListing listing;
  int result = listing.open(std::make_unique<MemoryFile>(std::string(bytes)), format, pattern);
  while (result == kOk) {
    names.push_back(listing.member_name());
    result = listing.next();
  }
  return names;
}

}  // namespace kobrix
