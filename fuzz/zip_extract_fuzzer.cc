// The ZIP extraction: the input's first byte chooses the member asked
// for, the rest is the archive, read from memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/zip_extract.h"
#include "fuzz_input.h"
#include "testing/memory_file.h"

using namespace kobrix;

namespace {
const char* const kNames[] = {"FILE_ID.DIZ", "file_id.diz", "README", "DOCS/FILE_ID.DIZ"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  MemoryFile archive(std::string(fuzz::as_text(data + 1, size - 1)));
  ExtractedMember member;
  ExtractStatus status = extract_zip_member(archive, kNames[data[0] % 4], member);
  if (status != ExtractStatus::kExtracted && !member.contents.empty()) std::abort();
  if (member.contents.size() > kMaxMemberSize) std::abort();
  return 0;
}
