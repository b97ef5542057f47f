// What the fuzz targets of the further archive formats share: the input's
// first byte chooses the member asked for, the rest is the archive, read
// from memory; it is listed, then the member extracted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_member.h"
#include "fuzz_input.h"
#include "testing/memory_file.h"

namespace kobrix::fuzz {

using Lister = std::vector<std::string> (*)(File&);
using Extractor = ExtractStatus (*)(File&, std::string_view, ExtractedMember&);

inline int list_and_extract(const uint8_t* data, size_t size, Lister list, Extractor extract) {
  static const char* const kNames[] = {"FILE_ID.DIZ", "file_id.diz", "TEXT.TXT", "MIXED.DAT"};
  if (size < 1) return 0;
  MemoryFile archive(std::string(as_text(data + 1, size - 1)));
  if (list(archive).size() > kMaxListedMembers) std::abort();
  ExtractedMember member;
  ExtractStatus status = extract(archive, kNames[data[0] % 4], member);
  if (status != ExtractStatus::kExtracted && !member.contents.empty()) std::abort();
  if (member.contents.size() > kMaxMemberSize) std::abort();
  return 0;
}

}  // namespace kobrix::fuzz
